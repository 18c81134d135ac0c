/*
 * Records live input and checks that playing the recording back gives the same state on each
 * frame. Both tests run a scripted device next to an InputRecorder, note what the game would see,
 * write the recording to JSON, restart the runtime and feed the parsed InputTimeline in as the
 * source. The first covers raw and named values with uneven frame times, the second keys that also
 * act through bindings.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Input/InputBindings.h"
#include "Engine/Input/InputRecorder.h"
#include "Engine/Input/InputTimeline.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// Plays the part of a device: a scripted sequence of raw and named changes, one per frame.
class FakeDevice final : public InputSource {
 public:
  // Frame is raised first, so the script counts from 1. Vertical climbs 0.25, 0.5, 0.75, 1 and
  // drops to -1 from frame 5, HandBrake is down on frames 3 and 6, and finger 1 is down from frame
  // 2 until its release on frame 6.
  void Poll(Input& input, const Time& /*time*/) override {
    ++Frame;
    input.SetAxis("Vertical", Frame < 5 ? 0.25f * static_cast<float>(Frame) : -1.0f);
    input.SetButton("HandBrake", Frame % 3 == 0);
    input.SetKey(Key::F2, Frame == 4);
    input.SetMousePosition({10.0f * static_cast<float>(Frame), 5});
    if (Frame == 2) input.SetTouch(1, {100, 200});
    if (Frame == 6) input.ReleaseTouch(1);
  }
  int Frame = 0;
};

// The defaulted comparison is exact for the floats too, so a replay that is off by a rounding
// error fails.
struct Snapshot {
  float Vertical;
  bool HandBrake, HandBrakeDown, F2;
  glm::vec2 Mouse;
  int Touches;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const Input& input) {
  return {input.GetAxis("Vertical"), input.GetButton("HandBrake"), input.GetButtonDown("HandBrake"),
          input.GetKey(Key::F2), input.MousePosition(), input.TouchCount()};
}

using InputRecorderTest = TorvanTest::SceneTest;

TEST_F(InputRecorderTest, ARecordedSessionReplaysFrameByFrame) {
  const std::vector<float> frameTimes = {0.016f, 0.017f, 0.02f, 0.015f, 0.033f, 0.016f, 0.016f, 0.018f};
  FakeDevice device;
  InputRecorder recorder;
  std::vector<Snapshot> live;
  Input& input = RuntimeRef().GetInput();
  input.AddSource(device);
  input.AddSource(recorder);
  for (float dt : frameTimes) {
    RuntimeRef().Frame(dt);
    live.push_back(Take(input));
  }
  input.RemoveSource(device);
  input.RemoveSource(recorder);
  // The recorder is read after it was removed from the input, so it has to keep its recording once
  // detached. Header values go in as strings and are expected back as strings.
  const std::string file = recorder.ToJson({{"scene", "flat"}, {"seed", "7"}});

  Restart();
  InputTimeline replay;
  std::string error;
  ASSERT_TRUE(replay.Parse(file, "recorded", error)) << error;
  EXPECT_EQ(replay.Header.at("scene"), "flat");
  EXPECT_EQ(replay.Header.at("seed"), "7");
  // Frame times must survive the trip through text exactly, since the loop below steps the runtime
  // with the parsed ones.
  ASSERT_EQ(replay.FrameTimes, frameTimes);
  // The input is fetched again from the restarted runtime instead of using the reference taken
  // before Restart.
  Input& again = RuntimeRef().GetInput();
  again.AddSource(replay);
  for (std::size_t frame = 0; frame < frameTimes.size(); ++frame) {
    RuntimeRef().Frame(replay.FrameTimes[frame]);
    EXPECT_EQ(Take(again), live[frame]) << "frame " << frame;
  }
  again.RemoveSource(replay);
}

// Keys and a pad through the bindings, as the window's devices feed them: keys and pad disagree
// on some frames, so the recorded named values are not what the keys alone make.
class BoundDevice final : public InputSource {
 public:
  void Poll(Input& input, const Time& /*time*/) override {
    ++Frame;
    // W and S overlap on frames 3 and 4, with the trigger fully pulled on frame 4 as well. On
    // frames 7 and 8 the pad acts with no key held.
    input.SetKey(Key::W, Frame >= 2 && Frame <= 4);
    input.SetKey(Key::S, Frame >= 3 && Frame <= 6);
    input.SetKey(Key::R, Frame == 5);
    ControllerState pad;
    pad.Axes[static_cast<std::size_t>(ControllerAxis::LeftTrigger)] = Frame == 4 || Frame == 7 ? 1.0f : 0.0f;
    pad.Buttons[static_cast<std::size_t>(ControllerButton::Back)] = Frame == 8;
    input.SetControllers({pad});
    // Apply is given only the input, so keys and pad must be set before it for the named values to
    // follow this frame's state.
    Bindings.Apply(input);
  }
  InputBindings Bindings;
  int Frame = 0;
};

TEST_F(InputRecorderTest, AReplayWhoseKeysActThroughTheBindingsSeesWhatTheDevicesGave) {
  BoundDevice device;
  InputRecorder recorder;
  Input& input = RuntimeRef().GetInput();
  input.AddSource(device);
  input.AddSource(recorder);
  struct Seen {
    float Vertical;
    bool ResetDown;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> live;
  for (int frame = 0; frame < 10; ++frame) {
    RuntimeRef().Frame(0.02f);
    live.push_back({input.GetAxis("Vertical"), input.GetButtonDown("ResetCar")});
  }
  input.RemoveSource(device);
  input.RemoveSource(recorder);

  Restart();
  InputTimeline replay;
  std::string error;
  ASSERT_TRUE(replay.Parse(recorder.ToJson({}), "recorded", error)) << error;
  // The timeline gets a pointer to the device's own bindings, so the device must outlive the
  // replay.
  replay.UseBindings(&device.Bindings);
  Input& again = RuntimeRef().GetInput();
  again.AddSource(replay);
  for (std::size_t frame = 0; frame < live.size(); ++frame) {
    // The step matches the 0.02 s of the live run, which keeps the replay's frames lined up with
    // the recorded ones.
    RuntimeRef().Frame(0.02f);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((Seen{again.GetAxis("Vertical"), again.GetButtonDown("ResetCar")}), live[frame]) << "frame " << frame;
  }
  again.RemoveSource(replay);
}

}  // namespace
