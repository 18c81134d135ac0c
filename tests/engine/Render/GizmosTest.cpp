// Recording world-space gizmos and projecting them through a camera, as the developer overlay does.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Engine/Render/Camera.h"
#include "Engine/Render/Gizmos.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// Records one unit ray up from its object, white when selected and grey when not.
class RaySource : public Component, public IGizmoSource {
 public:
  void DrawGizmos(GizmoSink& sink, bool selected) const override {
    // The colour carries the selected flag into the recorded segment, where the collection test
    // can read it back.
    sink.Ray(GetTransform().Position(), {0, 1, 0}, selected ? glm::vec4(1) : glm::vec4(0.5f));
  }
};

class GizmosTest : public TorvanTest::SceneTest {
 protected:
  // At the origin looking along +z, 90 degrees tall on a 200 × 100 px screen.
  glm::mat4 ViewProjection() {
    // Each call adds another camera object to the scene, so a test calls this once and keeps the
    // matrix. The view matrix is applied first, then the projection.
    auto* camera = GetScene().CreateObject("Camera").AddComponent<Camera>();
    camera->FieldOfView = 90;
    camera->Aspect = 2;
    camera->NearClipPlane = 0.5f;
    return camera->ProjectionMatrix() * camera->ViewMatrix();
  }
  static constexpr glm::vec2 Screen{200, 100};
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected, const char* name) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << name;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << name;
}

}  // namespace

TEST_F(GizmosTest, ShapesRecordAsSegmentsAndBadShapesAreLeftOut) {
  GizmoSink sink;
  const glm::vec4 red{1, 0, 0, 1};
  sink.Line({0, 0, 0}, {1, 2, 3}, red);
  sink.Ray({1, 1, 1}, {0, 0, 2}, red);
  ASSERT_EQ(sink.Segments().size(), 2u);
  EXPECT_EQ(sink.Segments()[1].From, glm::vec3(1, 1, 1));
  EXPECT_EQ(sink.Segments()[1].To, glm::vec3(1, 1, 3));
  EXPECT_EQ(sink.Segments()[1].Color, red);

  sink.Clear();
  const glm::vec3 center{2, 0, -1};
  sink.WireSphere(center, 0.5f, red);
  // Three rings' worth of segments per sphere. Both ends of each are checked against the radius,
  // so no chord may start or end off the sphere.
  ASSERT_EQ(sink.Segments().size(), 3u * GizmoSink::SphereSegments);
  for (const GizmoSegment& s : sink.Segments()) {
    EXPECT_NEAR(glm::length(s.From - center), 0.5f, 1e-5f);
    EXPECT_NEAR(glm::length(s.To - center), 0.5f, 1e-5f);
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  sink.Clear();
  // A NaN in any coordinate, or a radius that is negative or NaN, must drop the whole shape and
  // leave no partial segments.
  sink.Line({nan, 0, 0}, {1, 0, 0}, red);
  sink.Ray({0, 0, 0}, {0, nan, 0}, red);
  sink.WireSphere(center, -1, red);
  sink.WireSphere(center, nan, red);
  EXPECT_TRUE(sink.Segments().empty());
}

TEST_F(GizmosTest, AWarmSinkRecordsAFrameWithoutGrowing) {
  GizmoSink sink;
  const auto frame = [&] {
    sink.Clear();
    for (int i = 0; i < 20; ++i) sink.WireSphere({0, 0, static_cast<float>(i)}, 0.1f, glm::vec4(1));
  };
  frame();
  // The first frame may allocate. An unchanged data pointer after the second, equally large frame
  // shows that Clear keeps the storage and that nothing was reallocated.
  const GizmoSegment* storage = sink.Segments().data();
  frame();
  EXPECT_EQ(sink.Segments().data(), storage);
  EXPECT_EQ(sink.Segments().size(), 20u * 3u * GizmoSink::SphereSegments);
}

TEST_F(GizmosTest, SegmentsProjectThroughTheCameraAndAreCutAtTheNearPlane) {
  const glm::mat4 viewProjection = ViewProjection();
  struct Case {
    const char* Name;
    glm::vec3 From, To;
    glm::vec2 ScreenFrom, ScreenTo;
  };
  // x / (z × tan 45° × aspect 2) and y / z are the normalised offsets from the screen's centre.
  const Case cases[] = {
      {"ahead to the top edge", {0, 0, 4}, {0, 4, 4}, {100, 50}, {100, 0}},
      {"right half, left edge", {4, 0, 4}, {-8, -2, 4}, {150, 50}, {0, 75}},
      {"from behind the camera: cut at the near plane", {1, 0, -1}, {1, 0, 1}, {200, 50}, {150, 50}},
      {"towards behind the camera: cut at the near plane", {1, 0, 1}, {1, 0, -3}, {150, 50}, {200, 50}},
  };
  // Traced for the second case: x = 4 at z = 4 gives 4 / (4 · 2) = 0.5, so 100 + 50 = 150 px; y =
  // −2 gives −0.5, which is 75 px because screen y grows downwards. In the cut cases x = 1 meets
  // the near plane at z = 0.5, where 1 / (0.5 · 2) = 1 is the right edge.
  for (const Case& c : cases) {
    ScreenSegment out;
    ASSERT_TRUE(ProjectSegment(viewProjection, Screen, {c.From, c.To, glm::vec4(1)}, out)) << c.Name;
    ExpectNear(out.From, c.ScreenFrom, c.Name);
    ExpectNear(out.To, c.ScreenTo, c.Name);
  }
  ScreenSegment untouched;
  // Both ends lie behind the near plane, so nothing is left to draw. The next call has a screen
  // without width. Either way the function returns false and does not write to the output.
  EXPECT_FALSE(ProjectSegment(viewProjection, Screen, {{0, 0, -1}, {3, 1, -0.2f}, glm::vec4(1)}, untouched));
  EXPECT_FALSE(ProjectSegment(viewProjection, {0, 100}, {{0, 0, 4}, {0, 1, 4}, glm::vec4(1)}, untouched));
  EXPECT_EQ(untouched.From, glm::vec2(0));
}

TEST_F(GizmosTest, CollectingAsksEveryLiveSourceAndMarksThePickedSubtreeSelected) {
  SceneObject& car = GetScene().CreateObject("Car");
  car.AddComponent<RaySource>();
  SceneObject& door = GetScene().CreateObject("Door", &car.GetTransform());
  door.GetTransform().SetLocalPosition({1, 0, 0});
  door.AddComponent<RaySource>();
  GetScene().CreateObject("Cone").AddComponent<RaySource>();
  // A disabled component and, below, an inactive object must both be passed over, which leaves the
  // car, the door and the cone.
  GetScene().CreateObject("Off").AddComponent<RaySource>()->SetEnabled(false);
  SceneObject& hidden = GetScene().CreateObject("Hidden");
  hidden.AddComponent<RaySource>();
  hidden.SetActive(false);

  GizmoSink sink;
  sink.Line({0, 0, 0}, {1, 1, 1}, glm::vec4(1));  // last frame's, cleared by the collection
  CollectGizmos(GetScene(), &car, sink);
  ASSERT_EQ(sink.Segments().size(), 3u);
  // The segments are expected in scene order with a parent before its child, so the indices stand
  // for car, door and cone.
  EXPECT_EQ(sink.Segments()[0].Color, glm::vec4(1)) << "the picked object";
  EXPECT_EQ(sink.Segments()[1].Color, glm::vec4(1)) << "below the picked object";
  EXPECT_EQ(sink.Segments()[1].From, glm::vec3(1, 0, 0));
  EXPECT_EQ(sink.Segments()[2].Color, glm::vec4(0.5f)) << "elsewhere";

  // Selection spreads down the hierarchy and not up: picking the door leaves its parent grey.
  CollectGizmos(GetScene(), &door, sink);
  ASSERT_EQ(sink.Segments().size(), 3u);
  EXPECT_EQ(sink.Segments()[0].Color, glm::vec4(0.5f)) << "above the picked object";
}
