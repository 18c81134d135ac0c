/*
 * Drives the input bindings from raw device state to named inputs and checks the values that come
 * out. A test may first load tuning or bindings from JSON text through Parse. It then calls
 * Resolve, which runs one input frame: the scripted source sets keys and pads, and the bindings
 * are applied within the same poll. After that the test reads axes and buttons by name from the
 * input. Bindings and input outlive each Resolve, so tuning parsed earlier still holds and button
 * edges depend on the frame before.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputBindings.h"
#include "Engine/Runtime.h"
#include "InputTestSupport.h"
#include "SceneFixture.h"

using namespace Engine;
using TorvanTest::Frame;
using TorvanTest::ScriptedSource;

namespace {

ControllerState Pad(const char* name, ControllerAxis axis = ControllerAxis::LeftX, float value = 0) {
  ControllerState pad;
  pad.Name = name;
  pad.Axes[static_cast<std::size_t>(axis)] = value;
  return pad;
}

// The source is registered in the constructor body, by which time every member is already
// constructed, although _Source is declared after _Input.
class InputBindingsTest : public testing::Test {
 protected:
  InputBindingsTest() { _Input.AddSource(_Source); }

  // One frame in which the devices report `keys` held and `pads`, resolved through _Bindings.
  void Resolve(std::initializer_list<Key> keys, std::vector<ControllerState> pads = {}) {
    // Capturing by reference is fine because Frame runs the step before it returns. Apply has to
    // come last in the step, so that it works on the state just set.
    Frame(_Input, _Source, [&](Input& in) {
      // Releasing every key first keeps keys from an earlier Resolve from staying held. The count
      // starts at 1, so key value 0 is never set.
      for (std::size_t k = 1; k < KeyCount; ++k) in.SetKey(static_cast<Key>(k), false);
      for (Key k : keys) in.SetKey(k, true);
      in.SetControllers(pads);
      _Bindings.Apply(in);
    });
  }

  InputBindings _Bindings;
  Input _Input;
  ScriptedSource _Source;
  LogCapture _Log;
};

// Opposite keys cancel, while two keys for the same direction still give 1, not 2.
TEST_F(InputBindingsTest, KeyPairsMakeAnAxis) {
  const struct {
    std::initializer_list<Key> Keys;
    float Vertical;
  } cases[] = {
      {{}, 0}, {{Key::W}, 1}, {{Key::UpArrow}, 1}, {{Key::S}, -1}, {{Key::W, Key::S}, 0}, {{Key::W, Key::UpArrow}, 1},
  };
  for (const auto& c : cases) {
    Resolve(c.Keys);
    EXPECT_EQ(_Input.GetAxis("Vertical"), c.Vertical) << c.Keys.size();
  }
  // The text holds only a keyboard sensitivity, so the default keys still drive the axis:
  // LeftArrow gives -1 * 0.5 = -0.5.
  ASSERT_TRUE(_Bindings.Parse(R"({"Keyboard": {"Sensitivity": 0.5}})", "bindings.json"));
  Resolve({Key::LeftArrow});
  EXPECT_EQ(_Input.GetAxis("Horizontal"), -0.5f);
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(InputBindingsTest, ControllerAxesPassTheDeadZoneAndSensitivity) {
  // Travel beyond the dead zone is rescaled to the full range, multiplied by the sensitivity and
  // limited to 1. With dead zone 0.2, raw 0.6 gives 0.4 / 0.8 = 0.5; at sensitivity 2, raw 0.9
  // gives 0.7 / 0.8 * 2 = 1.75, which is cut to 1.
  const struct {
    float DeadZone, Sensitivity, Raw, Expected;
  } cases[] = {
      {0.2f, 1, 0.1f, 0},   {0.2f, 1, 0.2f, 0},     {0.2f, 1, 0.6f, 0.5f}, {0.2f, 1, -0.6f, -0.5f},
      {0.2f, 1, 1, 1},      {0.2f, 2, 0.4f, 0.5f},  {0.2f, 2, 0.9f, 1},    {0, 1, 0.3f, 0.3f},
  };
  for (const auto& c : cases) {
    // Doubled braces are how fmt writes a literal brace. The empty Match applies to the pad
    // whatever its name.
    const std::string file = fmt::format(R"({{"Controllers": [{{"Match": "", "DeadZone": {}, "Sensitivity": {}}}]}})",
                                         c.DeadZone, c.Sensitivity);
    ASSERT_TRUE(_Bindings.Parse(file, "bindings.json"));
    Resolve({}, {Pad("pad", ControllerAxis::LeftX, c.Raw)});
    EXPECT_NEAR(_Input.GetAxis("Horizontal"), c.Expected, 1e-5f) << c.DeadZone << " " << c.Sensitivity << " " << c.Raw;
  }
  // "Vertical" is the right trigger minus the left one.
  ControllerState pedals = Pad("pad", ControllerAxis::RightTrigger, 1);
  // The last case's tuning, dead zone 0 and sensitivity 1, is still in force here.
  Resolve({}, {pedals});
  EXPECT_EQ(_Input.GetAxis("Vertical"), 1);
  pedals.Axes[static_cast<std::size_t>(ControllerAxis::LeftTrigger)] = 1;
  Resolve({}, {pedals});
  EXPECT_EQ(_Input.GetAxis("Vertical"), 0);
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(InputBindingsTest, EveryControllerDrivesTheSameBindings) {
  ControllerState first = Pad("first");
  ControllerState second = Pad("second", ControllerAxis::LeftX, 1);
  second.Buttons[static_cast<std::size_t>(ControllerButton::A)] = true;
  Resolve({}, {first, second});
  EXPECT_EQ(_Input.GetAxis("Horizontal"), 1);
  EXPECT_TRUE(_Input.GetButton("HandBrake"));
  // The device pushing furthest wins an axis, the keyboard included.
  second.Axes[static_cast<std::size_t>(ControllerAxis::LeftX)] = 0.6f;
  // The key's -1 beats the stick's push of 0.6 the other way; adding the two would give something
  // short of -1.
  Resolve({Key::LeftArrow}, {first, second});
  EXPECT_EQ(_Input.GetAxis("Horizontal"), -1);
  // A button of the second pad gives its edge once, like a key.
  ControllerState shifter = Pad("second");
  shifter.Buttons[static_cast<std::size_t>(ControllerButton::RightShoulder)] = true;
  Resolve({}, {first, shifter});
  EXPECT_TRUE(_Input.GetButtonDown("NextGear"));
  // The same state is sent again: the button is still held, but it did not go down in this frame.
  Resolve({}, {first, shifter});
  EXPECT_FALSE(_Input.GetButtonDown("NextGear"));
  EXPECT_TRUE(_Input.GetButton("NextGear"));
}

TEST_F(InputBindingsTest, TuningIsPerDeviceFirstMatchWins) {
  ASSERT_TRUE(_Bindings.Parse(R"({"Controllers": [
      {"Match": "8bitdo", "DeadZone": 0.5},
      {"Match": "030000005e0400008e02000010010000", "DeadZone": 0.1, "Sensitivity": 2},
      {"Match": "", "DeadZone": 0}]})",
                              "bindings.json"));
  ControllerState byGuid = Pad("Some Pad", ControllerAxis::LeftX, 0.3f);
  byGuid.Guid = "030000005e0400008e02000010010000";
  // The first pad matches by part of its name, ignoring case, and 0.4 lies inside its dead zone of
  // 0.5; the catch-all entry would have given 0.4. The second matches by Guid, as its name fits no
  // earlier entry: 0.2 / 0.9 * 2 is about 0.444.
  const struct {
    ControllerState State;
    float Expected;
  } cases[] = {
      {Pad("8BitDo Pro 2", ControllerAxis::LeftX, 0.4f), 0},
      {byGuid, (0.3f - 0.1f) / 0.9f * 2},
      {Pad("Other", ControllerAxis::LeftX, 0.4f), 0.4f},
  };
  for (const auto& c : cases) {
    Resolve({}, {c.State});
    EXPECT_NEAR(_Input.GetAxis("Horizontal"), c.Expected, 1e-5f) << c.State.Name;
  }
}

// Each bad file: one error line naming the file and the entry; the inputs it touched keep
// their defaults and a good entry beside it still applies.
TEST_F(InputBindingsTest, BadEntriesAreOneLineAndKeepTheDefaults) {
  const struct {
    const char* Entry;
    const char* Expected;
  } cases[] = {
      {R"({"Name": "Vertcal", "Keys": ["B"]})", R"(Inputs[0]: unknown input "Vertcal")"},
      {R"({"Name": "HandBrake", "Keys": ["Spacebar"]})", R"(Inputs[0] "HandBrake": unknown key "Spacebar")"},
      {R"({"Name": "HandBrake", "Controls": ["RB"]})", R"(unknown controller control "RB")"},
      {R"({"Name": "HandBrake", "Keys": "B"})", "Inputs[0].Keys: expected a list"},
      {R"({"Name": "HandBrake", "NegativeKeys": ["B"]})", "NegativeKeys are only for axes"},
      {R"({"Name": "HandBrake", "Key": ["B"]})", "Inputs[0].Key: unknown field"},
  };
  for (const auto& c : cases) {
    _Log.Clear();
    const std::string file = std::string(R"({"type": "InputBindings", "Inputs": [)") + c.Entry +
                             R"(, {"Name": "Boost", "Keys": ["G"]}]})";
    // A bad entry does not fail the whole file, so Parse still returns true.
    EXPECT_TRUE(_Bindings.Parse(file, "input/bindings.json")) << c.Entry;
    ASSERT_EQ(_Log.Errors().size(), 1u) << c.Entry;
    EXPECT_NE(_Log.Errors()[0].find(c.Expected), std::string::npos) << _Log.Errors()[0];
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // line begins with the file name.
    EXPECT_EQ(_Log.Errors()[0].rfind("input/bindings.json: ", 0), 0u) << _Log.Errors()[0];
    Resolve({Key::Space, Key::UpArrow});
    EXPECT_TRUE(_Input.GetButton("HandBrake")) << c.Entry;
    EXPECT_EQ(_Input.GetAxis("Vertical"), 1) << c.Entry;
    Resolve({Key::G});
    EXPECT_TRUE(_Input.GetButton("Boost")) << c.Entry;
    // LeftShift is the default key for Boost; it must stop working once the file binds G.
    Resolve({Key::LeftShift});
    EXPECT_FALSE(_Input.GetButton("Boost")) << "the file's entry replaces the default";
  }
}

// Text that can't be parsed or has the wrong type makes Parse return false, while a tuning value
// out of range is only reported and the load succeeds. Either way the default keys must still
// work.
TEST_F(InputBindingsTest, UnreadableFilesAndBadTuningFallBackWithOneLine) {
  const struct {
    const char* Text;
    bool Loads;
    const char* Expected;
  } cases[] = {
      {"{ not json", false, "every input keeps its default bindings"},
      {R"({"type": "Settings"})", false, R"("type" must be "InputBindings")"},
      {R"({"Controllers": [{"DeadZone": 2}]})", true, "Controllers[0].DeadZone: 2 is outside [0, 0.95]"},
      {R"({"Keyboard": {"Sensitivity": 0}})", true, "Keyboard.Sensitivity: 0 is outside (0, 10]"},
  };
  for (const auto& c : cases) {
    _Log.Clear();
    EXPECT_EQ(_Bindings.Parse(c.Text, "bindings.json"), c.Loads) << c.Text;
    // This has to be an ASSERT, since the next line indexes the first error.
    ASSERT_EQ(_Log.Errors().size(), 1u) << c.Text;
    EXPECT_NE(_Log.Errors()[0].find(c.Expected), std::string::npos) << _Log.Errors()[0];
    Resolve({Key::D}, {Pad("pad", ControllerAxis::LeftY, 1)});
    EXPECT_EQ(_Input.GetAxis("Horizontal"), 1) << c.Text;
  }
  _Log.Clear();
  EXPECT_FALSE(_Bindings.LoadFile("/nonexistent/bindings.json"));
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

// The shipped file spells out the built-in bindings, loads cleanly and through the asset store.
TEST_F(InputBindingsTest, ShippedFileMatchesTheDefaults) {
  const auto file = TorvanTest::ContentRoot() / "input" / "bindings.json";
  ASSERT_TRUE(_Bindings.LoadFile(file));
  // The streamed message is evaluated only when the check fails, so Errors()[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
  const std::vector<InputBinding>& defaults = InputBindings::DefaultBindings();
  // Stops the test on a size mismatch, before the loop indexes both lists together.
  ASSERT_EQ(_Bindings.Inputs.size(), defaults.size());
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    EXPECT_EQ(_Bindings.Inputs[i].Name, defaults[i].Name);
    EXPECT_EQ(_Bindings.Inputs[i].Keys, defaults[i].Keys) << defaults[i].Name;
    EXPECT_EQ(_Bindings.Inputs[i].NegativeKeys, defaults[i].NegativeKeys) << defaults[i].Name;
    EXPECT_EQ(_Bindings.Inputs[i].Controls, defaults[i].Controls) << defaults[i].Name;
  }
  // Adding or removing a named input means updating this count.
  EXPECT_EQ(InputBindings::InputNames().size(), 19u);

  RuntimeSettings settings;
  settings.ContentRoot = TorvanTest::ContentRoot();
  Runtime runtime(settings);
  // The asset store takes the path relative to the content root and without the .json extension.
  EXPECT_NE(runtime.Assets().Load<InputBindings>("input/bindings"), nullptr);
  EXPECT_TRUE(_Log.Errors().empty());
}

}  // namespace
