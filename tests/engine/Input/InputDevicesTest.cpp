/*
 * Checks the engine's raw input state without a window or backend. Each fixture test hands Frame a
 * lambda with the device changes for that frame, the scripted source runs it during the poll, and
 * the test then reads edges, touch phases, scroll and position back from the same Input. Refused
 * values are checked through the log capture, which counts error lines over the whole test. The
 * last test drives ButtonLatch directly, with no Input involved.
 */
#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Input/ButtonLatch.h"
#include "Engine/Input/Input.h"
#include "InputTestSupport.h"

using namespace Engine;
using TorvanTest::Frame;
using TorvanTest::ScriptedSource;

namespace {

class InputDevicesTest : public testing::Test {
 protected:
  // The body runs after the members are constructed, so _Source already exists here although it is
  // declared after _Input.
  InputDevicesTest() { _Input.AddSource(_Source); }
  Input _Input;
  ScriptedSource _Source;
  LogCapture _Log;
};

TEST_F(InputDevicesTest, KeysAndMouseButtonsGiveOneEdgeEachWay) {
  // The key goes down on frame 1 and comes up on frame 3. Frame 2 is still held but must not
  // report a second down, and frame 4 must not report a second up.
  const bool held[] = {false, true, true, false, false};
  const bool down[] = {false, true, false, false, false};
  const bool up[] = {false, false, false, true, false};
  for (int f = 0; f < 5; ++f) {
    Frame(_Input, _Source, [&](Input& in) {
      in.SetKey(Key::F2, held[f]);
      in.SetMouseButton(MouseButton::Right, held[f]);
    });
    EXPECT_EQ(_Input.GetKey(Key::F2), held[f]) << f;
    EXPECT_EQ(_Input.GetKeyDown(Key::F2), down[f]) << f;
    EXPECT_EQ(_Input.GetKeyUp(Key::F2), up[f]) << f;
    EXPECT_EQ(_Input.GetMouseButtonDown(MouseButton::Right), down[f]) << f;
    EXPECT_EQ(_Input.GetMouseButtonUp(MouseButton::Right), up[f]) << f;
    EXPECT_FALSE(_Input.GetKey(Key::F3));
  }
  _Input.SetKey(Key::Count, true);  // out of range: ignored, never a crash
  EXPECT_FALSE(_Input.GetKey(Key::Count));
  EXPECT_FALSE(_Input.GetKey(static_cast<Key>(250)));
}

TEST_F(InputDevicesTest, TouchPhasesFollowTheFingerAndEndOnce) {
  struct Step {
    const char* Do;  // "down x y", "up", "cancel", ""
    glm::vec2 At;
    int Count;
    TouchPhase Phase;
    glm::vec2 Delta;
  };
  // Each row is one frame and builds on the one before: the finger moves from (10, 20) to (15,
  // 18), so the third row expects a delta of (5, -2). An empty Do reports nothing, which leaves a
  // finger that is down Stationary and drops one that ended on the frame before.
  const Step steps[] = {
      {"down", {10, 20}, 1, TouchPhase::Began, {0, 0}},
      {"", {}, 1, TouchPhase::Stationary, {0, 0}},
      {"down", {15, 18}, 1, TouchPhase::Moved, {5, -2}},
      {"up", {}, 1, TouchPhase::Ended, {0, 0}},
      {"", {}, 0, TouchPhase::Ended, {}},
      {"down", {1, 1}, 1, TouchPhase::Began, {0, 0}},
      {"cancel", {}, 1, TouchPhase::Canceled, {0, 0}},
      {"", {}, 0, TouchPhase::Ended, {}},
  };
  for (const Step& s : steps) {
    Frame(_Input, _Source, [&](Input& in) {
      if (std::string_view(s.Do) == "down") in.SetTouch(3, s.At);
      if (std::string_view(s.Do) == "up") in.ReleaseTouch(3);
      if (std::string_view(s.Do) == "cancel") in.ReleaseTouch(3, true);
    });
    ASSERT_EQ(_Input.TouchCount(), s.Count) << s.Do;
    // Reading touch 0 when there is none logs an error, which would break the count of one at the
    // end of the test.
    if (s.Count == 0) continue;
    const Touch& t = _Input.GetTouch(0);
    EXPECT_EQ(t.FingerId, 3);
    EXPECT_EQ(t.Phase, s.Phase) << s.Do;
    EXPECT_EQ(t.DeltaPosition, s.Delta) << s.Do;
  }
  EXPECT_EQ(_Input.GetTouch(0).FingerId, -1);  // out of range: a stand-in and one line
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

TEST_F(InputDevicesTest, TouchesKeepTheOrderTheirFingersCameDown) {
  // Finger 5 lands a frame before finger 2 and must stay at index 0, so the list cannot be sorted
  // by finger id.
  Frame(_Input, _Source, [](Input& in) { in.SetTouch(5, {0, 0}); });
  Frame(_Input, _Source, [](Input& in) {
    in.SetTouch(2, {1, 1});
    in.SetTouch(-1, {1, 1});  // refused
  });
  ASSERT_EQ(_Input.TouchCount(), 2);
  EXPECT_EQ(_Input.GetTouch(0).FingerId, 5);
  EXPECT_EQ(_Input.GetTouch(0).Phase, TouchPhase::Stationary);
  EXPECT_EQ(_Input.GetTouch(1).FingerId, 2);
  EXPECT_EQ(_Input.GetTouch(1).Phase, TouchPhase::Began);
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

TEST_F(InputDevicesTest, MouseAsTouchMakesTheLeftButtonFingerZero) {
  _Input.SetMouseAsTouch(true);
  const auto mouse = [&](bool left, glm::vec2 at) {
    Frame(_Input, _Source, [=](Input& in) {
      in.SetMouseButton(MouseButton::Left, left);
      in.SetMousePosition(at);
    });
  };
  // Moving with the button up is only hovering and makes no touch.
  mouse(false, {5, 5});
  EXPECT_EQ(_Input.TouchCount(), 0);
  // The button is reported before the position, yet the touch must begin at this frame's (100, 50)
  // and not at the earlier (5, 5).
  mouse(true, {100, 50});
  ASSERT_EQ(_Input.TouchCount(), 1);
  EXPECT_EQ(_Input.GetTouch(0).FingerId, 0);
  EXPECT_EQ(_Input.GetTouch(0).Phase, TouchPhase::Began);
  EXPECT_EQ(_Input.GetTouch(0).Position, glm::vec2(100, 50));
  mouse(true, {110, 50});
  EXPECT_EQ(_Input.GetTouch(0).Phase, TouchPhase::Moved);
  // Release and movement arrive in the same frame: the phase is Ended, not Moved, and the position
  // is still the new one.
  mouse(false, {120, 40});
  ASSERT_EQ(_Input.TouchCount(), 1);
  EXPECT_EQ(_Input.GetTouch(0).Phase, TouchPhase::Ended);
  EXPECT_EQ(_Input.GetTouch(0).Position, glm::vec2(120, 40));
  // With the button up, another source may script finger 0.
  Frame(_Input, _Source, [](Input& in) { in.SetTouch(0, {1, 2}); });
  // Nothing is reported here, so finger 0 must simply stay down. If a raised left button released
  // finger 0 on each frame, the scripted touch would end at this point.
  Frame(_Input, _Source);
  ASSERT_EQ(_Input.TouchCount(), 1);
  EXPECT_EQ(_Input.GetTouch(0).Phase, TouchPhase::Stationary);
}

TEST_F(InputDevicesTest, WheelCountsPerFrameAndBadValuesAreRefused) {
  Frame(_Input, _Source, [](Input& in) {
    in.AddMouseScroll({0, 1});
    in.AddMouseScroll({0, 2});
    in.SetMousePosition({3, 4});
    // One bad component refuses the whole position: it stays (3, 4) instead of becoming (3, 1),
    // and the refusal is the one error counted below.
    in.SetMousePosition({NAN, 1});
  });
  EXPECT_EQ(_Input.MouseScrollDelta(), glm::vec2(0, 3));
  EXPECT_EQ(_Input.MousePosition(), glm::vec2(3, 4));
  Frame(_Input, _Source);
  EXPECT_EQ(_Input.MouseScrollDelta(), glm::vec2(0));
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

// A release that arrives before Commit is put off until Commit, so a tap shorter than a frame is
// still seen once. After a Commit has passed with the button down, a release takes effect
// immediately.
TEST(ButtonLatchTest, ATapInsideOneFrameIsHeldForOnePoll) {
  ButtonLatch latch(2);
  latch.Press(0);
  latch.Release(0);
  EXPECT_TRUE(latch.Held(0));
  latch.Commit();
  EXPECT_FALSE(latch.Held(0));
  latch.Press(1);
  latch.Commit();
  latch.Release(1);  // already seen: released at once
  EXPECT_FALSE(latch.Held(1));
  latch.Press(7);  // out of range: ignored
  EXPECT_FALSE(latch.Held(7));
}

}  // namespace
