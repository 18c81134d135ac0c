/*
 * Checks when coroutines started on a component resume, and what ends them early. Waiter notes
 * each event with its frame number, so a test can compare the exact frame of every resume. Further
 * tests stop a routine in three ways and check how the time scale affects the number of fixed
 * steps. Frames are 0.02 s of real time.
 */
#include <gtest/gtest.h>

#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class RoutineTest : public TorvanTest::SceneTest {};

struct Waiter : Component {
  std::vector<std::pair<std::string, std::uint64_t>> Log;  // event and frame
  Routine Seconds(float s) {
    Note("begin");
    co_await WaitSeconds{s};
    Note("seconds");
  }
  Routine Frames() {
    co_await WaitFrame{};
    Note("frame");
    co_await WaitEndOfFrame{};
    Note("end");
    co_await WaitEndOfFrame{};
    Note("end2");
  }
  // The frame number is read at the moment of the call, so an entry tells when the routine
  // resumed, not when it began waiting.
  void Note(const char* what) { Log.emplace_back(what, GetScene().GetRuntime().GetTime().FrameCount); }
};

TEST_F(RoutineTest, WaitSecondsFollowsScaledGameTime) {
  struct Case {
    float TimeScale;
    float Wait;
    std::uint64_t ResumeFrame;  // 0.02 s frames
  };
  // At scale 2 a frame adds 0.04 s of game time: 0.08 after two frames is short of 0.1, 0.12 after
  // three is enough. A wait of zero still holds the routine until the next frame.
  const Case cases[] = {{1, 0.1f, 5}, {2, 0.1f, 3}, {0.5f, 0.1f, 10}, {1, 0, 1}};
  for (const Case& c : cases) {
    // Resume frames are counted from zero, so each case needs a fresh runtime.
    Restart();
    RuntimeRef().SetTimeScale(c.TimeScale);
    auto* w = GetScene().CreateObject("W").AddComponent<Waiter>();
    w->StartRoutine(w->Seconds(c.Wait));
    ASSERT_EQ(w->Log.size(), 1u);  // ran to its first wait at once
    RunFrames(20);
    ASSERT_EQ(w->Log.size(), 2u);
    EXPECT_EQ(w->Log[1].second, c.ResumeFrame) << "scale " << c.TimeScale;
  }
}

TEST_F(RoutineTest, FrameAndEndOfFrameWaits) {
  auto* w = GetScene().CreateObject("W").AddComponent<Waiter>();
  w->StartRoutine(w->Frames());
  RunFrames(3);
  ASSERT_EQ(w->Log.size(), 3u);
  // The first end-of-frame wait ends in the same frame 1 that woke the routine. The second is
  // asked for at the end of frame 1, so it lasts until the end of frame 2.
  EXPECT_EQ(w->Log[0], (std::pair<std::string, std::uint64_t>("frame", 1)));
  EXPECT_EQ(w->Log[1], (std::pair<std::string, std::uint64_t>("end", 1)));
  EXPECT_EQ(w->Log[2], (std::pair<std::string, std::uint64_t>("end2", 2)));
}

TEST_F(RoutineTest, StoppedByHandleByDisableAndByDestroy) {
  for (int way = 0; way < 3; ++way) {
    Restart();
    auto& o = GetScene().CreateObject("W");
    auto* w = o.AddComponent<Waiter>();
    RoutineHandle h = w->StartRoutine(w->Seconds(0.05f));
    if (way == 0) w->StopRoutine(h);
    if (way == 1) w->SetEnabled(false);
    if (way == 2) GetScene().Destroy(o);
    RunFrames(1);
    EXPECT_EQ(GetScene().RoutineCount(), 0u) << way;
    // After Destroy the waiter is gone once the frame ends, so its log may be read only in the
    // other two cases. The single entry there is "begin"; ten frames would have been ample for a
    // 0.05 s wait.
    if (way != 2) {
      RunFrames(10);
      EXPECT_EQ(w->Log.size(), 1u) << way;
    }
  }
}

TEST_F(RoutineTest, FixedStepsFollowTheTimeScaleButKeepTheirLength) {
  auto* counter = GetScene().CreateObject("C").AddComponent<TorvanTest::Counter>();
  RuntimeRef().SetTimeScale(0.5f);
  RunFrames(100);  // 2 s of real time, 1 s of game time
  // One second of game time holds 50 steps of 0.02 s, while updates still come once per frame.
  EXPECT_EQ(counter->Steps, 50);
  EXPECT_EQ(counter->Updates, 100);
  EXPECT_FLOAT_EQ(RuntimeRef().GetTime().FixedDeltaTime, 0.02f);
  EXPECT_NEAR(RuntimeRef().GetTime().GameTime, 1.0f, 1e-4);
  EXPECT_NEAR(RuntimeRef().GetTime().UnscaledTime, 2.0f, 1e-4);
  // A negative scale is refused with an error, and the earlier 0.5 stays.
  RuntimeRef().SetTimeScale(-1);
  EXPECT_EQ(RuntimeRef().GetTime().TimeScale, 0.5f);
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

}  // namespace
