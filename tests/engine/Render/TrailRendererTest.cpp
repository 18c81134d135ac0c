/*
 * A TrailRenderer is moved 1 m a frame, and the points it lays, ages and drops are read from its
 * ring. A point leaves when its lifetime has passed or when a full ring needs the room. The
 * expected ages rest on frames of 0.02 s, and the position is changed before the frame runs, so
 * the first point lies at z = 1 and not at the start.
 */
#include <limits>

#include <gtest/gtest.h>

#include "Engine/Render/RenderWorld.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class TrailRendererTest : public TorvanTest::SceneTest {
 protected:
  /// A trail whose points live 0.09 s (four and a half frames), narrowing from 1 m to 0 and fading out.
  TrailRenderer& AddTrail(std::int32_t maxPoints = 64) {
    SceneObject& o = GetScene().CreateObject("Skid");
    // The object stays inactive while the component is set up, because Time and MaxPoints are
    // checked and the ring is sized on activation.
    o.SetActive(false);
    TrailRenderer& trail = *o.AddComponent<TrailRenderer>();
    // Four and a half frames keep the lifetime away from a frame boundary, where rounding would
    // decide whether a point is still there.
    trail.Time = 0.09f;
    trail.WidthStart = 1;
    trail.WidthEnd = 0;
    trail.MaxPoints = maxPoints;
    o.SetActive(true);
    return trail;
  }

  /// Moves the trail 1 m along z and runs a frame, `frames` times.
  void Drive(TrailRenderer& trail, int frames) {
    for (int i = 0; i < frames; ++i) {
      Transform& t = trail.GetTransform();
      t.SetPosition(t.Position() + glm::vec3(0, 0, 1));
      RunFrames(1);
    }
  }
};

TEST_F(TrailRendererTest, PointsAreLaidAsItMovesAgeAndAreDroppedAtTheirLifetime) {
  TrailRenderer& trail = AddTrail();
  Drive(trail, 3);
  const RibbonRing& points = trail.Points();
  ASSERT_EQ(points.Size(), 3u);
  EXPECT_FLOAT_EQ(points.Newest().Position.z, 3);
  // The first point was laid two frames ago: 2 * 0.02 s. Its width is then 1 - 0.04 / 0.09, about
  // 0.56 m.
  EXPECT_NEAR(trail.PointAge(0), 0.04f, 1e-4f);
  EXPECT_NEAR(points[0].Width, 1 - 0.04f / 0.09f, 1e-4f);
  EXPECT_FLOAT_EQ(points.Newest().Width, 1);
  EXPECT_LT(points[0].Color.a, points.Newest().Color.a);

  Drive(trail, 20);
  EXPECT_EQ(points.Size(), 5u);  // a point laid each frame, each living four and a half
  // After 23 frames the points at z = 19 to 23 remain. The one at 19 is 0.08 s old; the one at 18
  // would be 0.10 s, past the lifetime.
  EXPECT_FLOAT_EQ(points[0].Position.z, 19);
  EXPECT_LT(trail.PointAge(0), trail.Time);
}

TEST_F(TrailRendererTest, StoppingEmissionKeepsTheMarkUntilItsPointsExpire) {
  TrailRenderer& trail = AddTrail();
  Drive(trail, 4);
  trail.Emitting = false;
  // The object moves on to z = 5 but lays nothing, so the newest point stays at 4. The oldest is
  // now 0.08 s old.
  Drive(trail, 1);
  ASSERT_EQ(trail.Points().Size(), 4u);  // nothing new, nothing lost yet
  EXPECT_FLOAT_EQ(trail.Points().Newest().Position.z, 4);
  // The last point, laid in frame 4, is 0.10 s old by frame 9 and has expired.
  Drive(trail, 4);
  EXPECT_TRUE(trail.Points().Empty());
  trail.Emitting = true;
  Drive(trail, 2);
  EXPECT_EQ(trail.Points().Size(), 2u);
}

TEST_F(TrailRendererTest, AFullRingDropsItsOldestWithoutGrowing) {
  TrailRenderer& trail = AddTrail(4);
  // 200 frames last only 4 s, so no point ages out and the capacity alone does the dropping.
  trail.Time = 100;
  Drive(trail, 200);
  EXPECT_EQ(trail.Points().Size(), 4u);
  EXPECT_EQ(trail.Points().Capacity(), 4u);
  EXPECT_FLOAT_EQ(trail.Points()[0].Position.z, 197);
  EXPECT_NEAR(trail.PointAge(0), 0.06f, 1e-3f);  // the birth times stay with their points
}

TEST_F(TrailRendererTest, ItIsDrawnLyingAcrossItsNormal) {
  TrailRenderer& trail = AddTrail();
  Drive(trail, 3);
  ASSERT_EQ(RuntimeRef().Render().Ribbons().size(), 1u);
  const RibbonDraw& draw = RuntimeRef().Render().Ribbons()[0];
  EXPECT_EQ(draw.Points.size(), 3u);
  EXPECT_EQ(draw.Normal, glm::vec3(0, 1, 0));
  trail.Clear();
  RunFrames(1);  // one point again: nothing to draw
  EXPECT_TRUE(RuntimeRef().Render().Ribbons().empty());
}

TEST_F(TrailRendererTest, BadSettingsAreClampedWithOneErrorLine) {
  SceneObject& o = GetScene().CreateObject("Skid");
  o.SetActive(false);
  TrailRenderer& trail = *o.AddComponent<TrailRenderer>();
  trail.Time = std::numeric_limits<float>::quiet_NaN();
  trail.MaxPoints = 0;
  o.SetActive(true);
  EXPECT_EQ(_Log.ErrorCountContaining("TrailRenderer on \"Skid\""), 1u);
  // A comparison with NaN is false, so this also shows that the NaN has been replaced.
  EXPECT_GE(trail.Time, 0.01f);
  // Two points are the fewest that make a segment.
  EXPECT_EQ(trail.Points().Capacity(), 2u);
}

}  // namespace
