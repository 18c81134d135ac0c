// The buildings, trees, lamps and rails that dress the driving levels: static, cheap enough to
// draw, and never standing where the computer drivers or a car driven straight off the start go.

#include <ostream>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "ai/AIPath.h"

namespace {

/// An xz rectangle, m.
struct Area {
  float MinX, MaxX, MinZ, MaxZ;
};

struct Level {
  const char* Scene;
  const char* Dressing;     // path of the object holding the level's props
  std::vector<Area> Lanes;  // where nothing solid may stand besides the drivers' paths
};

void PrintTo(const Level& level, std::ostream* out) { *out << level.Scene; }

/// m, in the ground plane, from `point` to the nearest point of `box`.
float FlatDistance(const Engine::Bounds& box, const glm::vec3& point) {
  const glm::vec3 nearest = glm::clamp(point, box.Min(), box.Max());
  return glm::length(glm::vec2(point.x - nearest.x, point.z - nearest.z));
}

bool Overlaps(const Engine::Bounds& box, const Area& area) {
  return box.Max().x > area.MinX && box.Min().x < area.MaxX && box.Max().z > area.MinZ && box.Min().z < area.MaxZ;
}

constexpr float PathClearance = 15;  // m from a waypoint: room for a slide, an overtake or a spin
constexpr std::size_t MostRenderers = 500;

class SceneryClearanceTest : public TorvanTest::SceneTest, public ::testing::WithParamInterface<Level> {};

TEST_P(SceneryClearanceTest, ThePropsAreStaticCheapAndClearOfTheDrivingLines) {
  const Level& level = GetParam();
  RestartOnRepositoryContent();
  ASSERT_TRUE(RuntimeRef().LoadScene(level.Scene));
  RunFrames(1);
  const Engine::SceneObject* dressing = GetScene().Find(level.Dressing);
  ASSERT_NE(dressing, nullptr) << level.Dressing;

  const auto renderers = dressing->GetComponentsInChildren<Engine::MeshRenderer>();
  EXPECT_GT(renderers.size(), 50u) << "the level is dressed";
  EXPECT_LE(renderers.size(), MostRenderers) << "props share meshes, but each renderer is a draw";

  std::vector<glm::vec3> waypoints;
  for (const Torvan::AIPath* path : GetScene().FindObjectsOfType<Torvan::AIPath>()) {
    for (const auto& waypoint : path->Waypoints) {
      if (waypoint.Point) waypoints.push_back(waypoint.Point->Position());
    }
  }

  int solids = 0;
  for (const Engine::Collider* collider : dressing->GetComponentsInChildren<Engine::Collider>()) {
    const Engine::Bounds box = collider->WorldBounds();
    if (box.Max().y < 0.05f) continue;  // laid road surface: driven on, not into
    ++solids;
    const std::string name = collider->GetSceneObject().Name;
    EXPECT_EQ(collider->AttachedRigidbody(), nullptr) << name << " would move when hit";
    for (const glm::vec3& point : waypoints) {
      ASSERT_GT(FlatDistance(box, point), PathClearance) << name << " at " << box.Center.x << ", " << box.Center.z;
    }
    for (const Area& lane : level.Lanes) {
      ASSERT_FALSE(Overlaps(box, lane)) << name << " at " << box.Center.x << ", " << box.Center.z;
    }
  }
  EXPECT_GT(solids, 10) << "buildings, trees and posts stop a car";
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SceneryClearanceTest,
    ::testing::Values(
        // Cars driven straight ahead from the start, the north road, the main street, the ramp's
        // landing, and the east and west starts' run-in.
        Level{"freedrive", "/FreeDriveGrounds/Town",
              {{-10, 10, -20, 250}, {-150, 150, 158, 172}, {22, 38, 50, 140}, {-95, 95, -12, 12}}},
        Level{"circuit", "/Scenery", {}},
        // The player's start beside the course.
        Level{"driftcourse", "/Scenery", {{-30, -10, -60, -30}}},
        // The lot the chasers hide on and chase over.
        Level{"pursuit", "/Scenery", {{-140, 140, -140, 140}}},
        // The yard inside its fence and lamps: the starts, the trailers, the tow and the slalom.
        Level{"trailyard", "/Scenery", {{-80, 80, -65, 90}}},
        // The straight with its table-top, and the big kicker's run-up, landing and run-out.
        Level{"bikepark", "/Scenery", {{-10, 10, -45, 135}, {50, 70, -55, 210}}},
        // The asphalt field, the crash course's straight and the wall test's straight.
        Level{"testtrack", "/Scenery", {{-150, 150, -100, 1000}}},
        Level{"crashcourse", "/Scenery", {{-60, 60, -50, 350}}},
        Level{"walltest", "/Scenery", {{-60, 60, -50, 250}}}),
    [](const ::testing::TestParamInfo<Level>& param) { return std::string(param.param.Scene); });

}  // namespace
