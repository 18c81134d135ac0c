#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/RenderWorld.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class RenderSubmissionTest : public TorvanTest::SceneTest {
 protected:
  RenderWorld& World() { return RuntimeRef().Render(); }
};

TEST_F(RenderSubmissionTest, DrawsSubmittedDuringAFrameArePresentedUntilTheNextPresent) {
  RenderWorld& world = World();
  world.SubmitBillboard({1, 2, 3}, 0.5f, {1, 0, 0, 1});
  const std::vector<glm::vec3> points{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  const std::vector<float> widths{0.1f, 0.2f, 0.3f};
  const std::vector<glm::vec4> colors(3, glm::vec4(1));
  world.SubmitRibbon(points, widths, colors);
  world.SubmitText3D({0, 1, 0}, glm::quat(2, 0, 0, 0), "Lap 1", 0.4f, {1, 1, 1, 1});
  EXPECT_TRUE(world.Billboards().empty());  // nothing presented yet
  RunFrames(1);
  ASSERT_EQ(world.Billboards().size(), 1u);
  EXPECT_EQ(world.Billboards()[0].Position, glm::vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(world.Billboards()[0].Size, 0.5f);
  ASSERT_EQ(world.Ribbons().size(), 1u);
  EXPECT_EQ(world.Ribbons()[0].Widths, widths);
  ASSERT_EQ(world.Texts().size(), 1u);
  EXPECT_EQ(world.Texts()[0].Text, "Lap 1");
  EXPECT_FLOAT_EQ(world.Texts()[0].Rotation.w, 1.0f);  // normalised
  // Effects that stop submitting stop showing: each frame presents only its own draws.
  RunFrames(1);
  EXPECT_TRUE(world.Billboards().empty());
  EXPECT_TRUE(world.Ribbons().empty());
  EXPECT_TRUE(world.Texts().empty());
  EXPECT_FALSE(_Log.HasError(""));
}

TEST_F(RenderSubmissionTest, BadSubmissionsAreDroppedWithOneLineUntilAFrameIsClean) {
  RenderWorld& world = World();
  const std::vector<glm::vec3> points{{0, 0, 0}, {0, 0, 1}};
  const std::vector<float> oneWidth{0.1f};
  const std::vector<glm::vec4> colors(2, glm::vec4(1));
  for (int frame = 0; frame < 3; ++frame) {
    world.SubmitBillboard({NaN, 0, 0}, 1, glm::vec4(1));
    world.SubmitBillboard({0, 0, 0}, -1, glm::vec4(1));
    world.SubmitRibbon(points, oneWidth, colors);  // widths do not match the points
    world.SubmitText3D({0, 0, 0}, glm::quat(1, 0, 0, 0), "x", 1, {1, NaN, 1, 1});
    world.SubmitBillboard({0, 0, 0}, 1, glm::vec4(1));  // the good one still draws
    RunFrames(1);
  }
  EXPECT_EQ(world.Billboards().size(), 1u);
  EXPECT_TRUE(world.Ribbons().empty());
  EXPECT_TRUE(world.Texts().empty());
  EXPECT_EQ(_Log.ErrorCountContaining("4 draw submissions dropped"), 1u);
  RunFrames(1);  // clean
  world.SubmitBillboard({0, 0, 0}, NaN, glm::vec4(1));
  RunFrames(1);
  EXPECT_EQ(_Log.ErrorCountContaining("1 draw submission dropped"), 1u);
}

TEST_F(RenderSubmissionTest, ARibbonOfOnePointAndEmptyTextDrawNothingQuietly) {
  const std::vector<glm::vec3> point{{0, 0, 0}};
  const std::vector<float> width{1};
  const std::vector<glm::vec4> color{glm::vec4(1)};
  World().SubmitRibbon(point, width, color);
  World().SubmitText3D({0, 0, 0}, glm::quat(1, 0, 0, 0), "", 1, glm::vec4(1));
  RunFrames(1);
  EXPECT_TRUE(World().Ribbons().empty());
  EXPECT_TRUE(World().Texts().empty());
  EXPECT_FALSE(_Log.HasError(""));
}

}  // namespace
