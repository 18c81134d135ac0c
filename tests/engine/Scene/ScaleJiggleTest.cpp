/*
 * Checks the scale animation of one object as it grows past a target, settles, holds and shrinks
 * again. The fixture sets up the component with short durations, and the tests run frames of 0.02
 * s and read the transform's scale and the component's state. Frame counts in the tests follow
 * from those durations, so changing a duration in the fixture means working them out again.
 */
#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "Engine/Scene/ScaleJiggle.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using Engine::ScaleJiggle;

namespace {

class ScaleJiggleTest : public TorvanTest::SceneTest {
 protected:
  ScaleJiggleTest() {
    _Jiggle = GetScene().CreateObject("Airbag").AddComponent<ScaleJiggle>();
    _Jiggle->Duration = 0.5f;
    _Jiggle->Overshoot = 0.25f;
    _Jiggle->TargetScale = {2, 2, 2};
    _Jiggle->ShrinkDuration = 0.4f;
  }
  float ScaleX() const { return _Jiggle->GetTransform().LocalScale().x; }
  /// Runs `seconds` of frames and gives the largest x scale seen after any of them.
  float RunAndTakePeak(float seconds) {
    float peak = 0;
    // Adding a half rounds to the nearest frame count: 0.5 s gives 25 frames even if the float
    // division lands just under 25.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
      RunFrames(1);
      peak = std::max(peak, ScaleX());
    }
    return peak;
  }
  ScaleJiggle* _Jiggle = nullptr;
};

TEST_F(ScaleJiggleTest, GrowingSwingsPastTheTargetAndSettlesOnItWithinTheDuration) {
  _Jiggle->StartGrowing(true);
  EXPECT_NEAR(ScaleX(), ScaleJiggle::NearlyZero, 1e-6f);  // small at once, before any frame
  const float peak = RunAndTakePeak(0.5f);
  // The overshoot is a share of the target, so the top is 2.5. The scale is sampled once per frame
  // and may miss the exact top, hence the wide tolerance.
  EXPECT_NEAR(peak, 2 + 0.25f * 2, 0.1f);
  EXPECT_EQ(_Jiggle->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
  EXPECT_EQ(_Jiggle->CurrentState(), ScaleJiggle::State::Idle);
  RunFrames(10);
  EXPECT_EQ(_Jiggle->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(ScaleJiggleTest, WithoutOvershootGrowingNeverPassesTheTarget) {
  _Jiggle->Overshoot = 0;
  _Jiggle->StartGrowing(true);
  EXPECT_LE(RunAndTakePeak(0.5f), 2.0f);
  EXPECT_EQ(ScaleX(), 2.0f);
}

TEST_F(ScaleJiggleTest, ShrinkingReturnsToNearlyZero) {
  _Jiggle->GetTransform().SetLocalScale({2, 2, 2});
  _Jiggle->StartShrinking();
  // Ten frames are 0.2 s, half of the 0.4 s shrink, so the scale must lie strictly between both
  // ends.
  RunFrames(10);
  EXPECT_LT(ScaleX(), 2.0f);
  EXPECT_GT(ScaleX(), ScaleJiggle::NearlyZero);
  RunFrames(10);
  EXPECT_EQ(_Jiggle->GetTransform().LocalScale(), glm::vec3(ScaleJiggle::NearlyZero));
  EXPECT_EQ(_Jiggle->CurrentState(), ScaleJiggle::State::Idle);
}

TEST_F(ScaleJiggleTest, GrowingWithoutRestartWhileGrowingCarriesOn) {
  _Jiggle->StartGrowing(true);
  RunFrames(10);
  const float midway = ScaleX();
  _Jiggle->StartGrowing(false);
  EXPECT_EQ(ScaleX(), midway);
  RunFrames(15);  // the rest of the first growth's 0.5 s
  EXPECT_EQ(ScaleX(), 2.0f);
  EXPECT_EQ(_Jiggle->CurrentState(), ScaleJiggle::State::Idle);
  // With restart it starts over from nearly nothing.
  _Jiggle->StartGrowing(true);
  EXPECT_NEAR(ScaleX(), ScaleJiggle::NearlyZero, 1e-6f);
}

TEST_F(ScaleJiggleTest, AShrinkAskedForDuringAGrowthWaitsUntilTheObjectIsGrown) {
  // What an airbag does: pops out to full size, holds, then goes down.
  _Jiggle->HoldTime = 0.2f;
  _Jiggle->StartGrowing(false);
  // The request is queued since a growth is running. Growth takes 25 frames and the hold 10: after
  // 9 of them the scale is still full, two more pass the end of the hold, and 21 cover the 20
  // frames of the shrink.
  _Jiggle->StartShrinking();
  EXPECT_TRUE(_Jiggle->ShrinkQueued());
  const float peak = RunAndTakePeak(0.5f);
  EXPECT_GT(peak, 2.0f);
  EXPECT_EQ(_Jiggle->CurrentState(), ScaleJiggle::State::Holding);
  RunFrames(9);
  EXPECT_EQ(ScaleX(), 2.0f);
  RunFrames(2);
  EXPECT_EQ(_Jiggle->CurrentState(), ScaleJiggle::State::Shrinking);
  RunFrames(21);
  EXPECT_EQ(ScaleX(), ScaleJiggle::NearlyZero);
}

TEST_F(ScaleJiggleTest, OutOfRangeFieldsAreClampedWithOneLine) {
  _Jiggle->Duration = -1;
  _Jiggle->TargetScale.y = std::numeric_limits<float>::quiet_NaN();
  _Jiggle->StartGrowing(true);
  // The first call has written the corrected values back into the fields, so the second finds
  // nothing to report. The duration of 0.01 s is shorter than a frame, so one frame completes the
  // growth.
  _Jiggle->StartGrowing(true);
  EXPECT_EQ(_Log.ErrorCountContaining("ScaleJiggle on \"Airbag\""), 1u);
  EXPECT_EQ(_Jiggle->Duration, 0.01f);
  RunFrames(1);
  EXPECT_EQ(_Jiggle->GetTransform().LocalScale(), glm::vec3(2, ScaleJiggle::NearlyZero, 2));
}

}  // namespace
