// The drift course of the repository's content: every driver slides through every bend of a lap.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "ai/AIPath.h"
#include "ai/DriftAIControl.h"
#include "vehicles/CarController.h"

namespace {

using Torvan::DriftAIControl;

/// The waypoints where the route turns by more than 45°: the bends.
std::vector<glm::vec3> Bends(const Torvan::AIPath& path) {
  std::vector<glm::vec3> bends;
  const std::vector<glm::vec3>& points = path.Points();  // closed: the first repeats at the end
  const std::size_t n = points.size() - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3 in = glm::normalize(points[i] - points[(i + n - 1) % n]);
    const glm::vec3 out = glm::normalize(points[(i + 1) % n] - points[i]);
    if (glm::dot(in, out) < std::cos(glm::radians(45.0f))) bends.push_back(points[i]);
  }
  return bends;
}

/// Per driver: the largest slip angle (|VelocityAngle|) seen near each bend, and how far it
/// strayed from the route.
struct Lap {
  std::vector<float> Slip;
  float Start = 0;
  float Stray = 0;
};

class DriftCourseTest : public TorvanTest::SceneTest {};

TEST_F(DriftCourseTest, EachDriverSlidesThroughEveryBendAndCompletesALap) {
  RestartOnRepositoryContent();
  ASSERT_TRUE(_Runtime->LoadScene("driftcourse"));
  RunFrames(1);
  const auto drivers = GetScene().FindObjectsOfType<DriftAIControl>();
  ASSERT_EQ(drivers.size(), 3u);
  const Torvan::AIPath& path = *drivers.front()->AIPath;
  const std::vector<glm::vec3> bends = Bends(path);
  ASSERT_EQ(bends.size(), 6u);
  // A flying lap: the drivers start at rest, some of them just before a bend.
  RunSeconds(10);
  std::map<const DriftAIControl*, Lap> laps;
  for (const DriftAIControl* driver : drivers)
    laps[driver] = {std::vector<float>(bends.size(), 0), driver->ProgressDistance()};

  constexpr float BendRadius = 20;  // m round a bend's waypoint that count as being in it
  const float dt = RuntimeRef().GetTime().FixedDeltaTime;
  for (float t = 0; t < 50; t += dt) {
    RunFrames(1);
    for (const DriftAIControl* driver : drivers) {
      Lap& lap = laps[driver];
      if (driver->ProgressDistance() - lap.Start > path.Length()) continue;
      const glm::vec3 at = driver->GetTransform().Position();
      lap.Stray = std::max(lap.Stray, glm::length(at - driver->ProgressPoint().Position));
      for (std::size_t b = 0; b < bends.size(); ++b) {
        if (glm::length(at - bends[b]) < BendRadius) {
          lap.Slip[b] = std::max(lap.Slip[b], std::abs(driver->Car()->VelocityAngle()));
        }
      }
    }
  }
  for (const DriftAIControl* driver : drivers) {
    SCOPED_TRACE(driver->GetSceneObject().Name);
    const Lap& lap = laps[driver];
    EXPECT_GT(driver->ProgressDistance() - lap.Start, path.Length()) << "a whole lap in 50 s";
    EXPECT_LT(lap.Stray, 8.0f) << "m off the route at most";
    for (std::size_t b = 0; b < bends.size(); ++b) EXPECT_GT(lap.Slip[b], 15.0f) << "bend " << b;
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

}  // namespace
