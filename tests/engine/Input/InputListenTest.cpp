// Listening for the next key or pad control the player presses.

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "InputTestSupport.h"

using namespace Engine;
using Kind = CapturedInput::Kind;

namespace {

ControllerState Pad(std::int32_t id) {
  ControllerState pad;
  pad.Id = id;
  pad.Name = "pad";
  return pad;
}

class InputListenTest : public testing::Test {
 protected:
  InputListenTest() { _Input.AddSource(_Source); }

  // One frame in which exactly `keys` are held and the pads report `pads`.
  void Frame(std::initializer_list<Key> keys, std::vector<ControllerState> pads = {}) {
    TorvanTest::Frame(_Input, _Source, [&](Input& in) {
      for (std::size_t k = 1; k < KeyCount; ++k) in.SetKey(static_cast<Key>(k), false);
      for (Key k : keys) in.SetKey(k, true);
      in.SetControllers(pads);
    });
  }

  Input _Input;
  TorvanTest::ScriptedSource _Source;
};

TEST_F(InputListenTest, TheFirstKeyThatGoesDownWinsAndListeningStops) {
  Frame({Key::Enter});  // the key that asked for the listen is still held
  _Input.Listen(ListenFor::Keys);
  Frame({Key::Enter});
  EXPECT_TRUE(_Input.IsListening());
  EXPECT_EQ(_Input.TakeCaptured().What, Kind::None);
  Frame({Key::Enter, Key::K, Key::B});  // two in one frame: the first in key order
  EXPECT_FALSE(_Input.IsListening());
  Frame({Key::L});
  const CapturedInput caught = _Input.TakeCaptured();
  EXPECT_EQ(caught.What, Kind::Key);
  EXPECT_EQ(caught.KeyValue, Key::B);
  EXPECT_EQ(_Input.TakeCaptured().What, Kind::None) << "taken once";

  // A key held since before the listen counts once pressed again.
  _Input.Listen(ListenFor::KeysAndControls);
  Frame({Key::L});
  Frame({});
  Frame({Key::L});
  EXPECT_EQ(_Input.TakeCaptured().KeyValue, Key::L);
}

TEST_F(InputListenTest, EscapeCancelsAndIsNeverCaught) {
  _Input.Listen(ListenFor::KeysAndControls);
  Frame({Key::Escape, Key::A});
  EXPECT_FALSE(_Input.IsListening());
  EXPECT_EQ(_Input.TakeCaptured().What, Kind::Canceled);
  // Stopped by hand: nothing caught, and later keys are ignored.
  _Input.Listen(ListenFor::Keys);
  _Input.StopListening();
  Frame({Key::K});
  EXPECT_EQ(_Input.TakeCaptured().What, Kind::None);
}

TEST_F(InputListenTest, PadControlsAreCaughtAsTheBindingsNameThem) {
  ControllerState rest = Pad(7);
  rest.Axes[static_cast<std::size_t>(ControllerAxis::LeftX)] = 0.3f;  // a stick resting off centre
  const auto with = [&](auto change) {
    ControllerState pad = rest;
    change(pad);
    return pad;
  };
  const struct {
    ControllerState Pressed;
    const char* Expected;
  } cases[] = {
      {with([](ControllerState& p) { p.Buttons[static_cast<std::size_t>(ControllerButton::B)] = true; }), "B"},
      {with([](ControllerState& p) { p.Axes[static_cast<std::size_t>(ControllerAxis::LeftY)] = -0.8f; }), "-LeftY"},
      {with([](ControllerState& p) { p.Axes[static_cast<std::size_t>(ControllerAxis::RightTrigger)] = 0.6f; }),
       "RightTrigger"},
  };
  for (const auto& c : cases) {
    Frame({}, {rest});
    _Input.Listen(ListenFor::Controls);
    Frame({Key::K}, {rest});  // keys are not what it listens for
    EXPECT_TRUE(_Input.IsListening()) << c.Expected;
    Frame({}, {c.Pressed});
    const CapturedInput caught = _Input.TakeCaptured();
    ASSERT_EQ(caught.What, Kind::Control) << c.Expected;
    EXPECT_EQ(ControlName(caught.Control), c.Expected);
  }
  // A pad that connects already holding a button gives nothing; a key listen ignores pads.
  Frame({});
  _Input.Listen(ListenFor::KeysAndControls);
  Frame({}, {cases[0].Pressed});
  EXPECT_TRUE(_Input.IsListening());
  _Input.Listen(ListenFor::Keys);
  Frame({}, {rest});
  Frame({}, {cases[0].Pressed});
  EXPECT_TRUE(_Input.IsListening());
}

}  // namespace
