/*
 * Checks how InputTimeline reads a JSON script of timed events and plays it into an Input. The
 * playback tests parse a script, add the timeline as a source, run frames and read the input as
 * game code would, with or without bindings that turn scripted keys into named inputs. The parse
 * tests need no runtime: they feed in broken text and check that the error begins with the
 * source's name and points at the problem. The last test covers loading from a path that is not a
 * regular file.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Input/InputBindings.h"
#include "Engine/Input/InputTimeline.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

using InputTimelineTest = TorvanTest::SceneTest;

// The event at 0.1 s is listed first but must wait its turn: the first frame, at 0.02 s, sees only
// Vertical 1. The ten frames after it run from 0.04 to 0.22 s and so pass 0.1 s, where HandBrake
// goes down once and then stays held.
TEST_F(InputTimelineTest, ValuesHoldUntilChangedAndButtonsGiveOneEdge) {
  InputTimeline timeline;
  std::string error;
  ASSERT_TRUE(timeline.Parse(R"({"scene": "flat", "seed": 7, "events": [
      // later events may come first in the file
      {"t": 0.1, "set": {"Vertical": 0, "HandBrake": true}},
      {"t": 0.0, "set": {"Vertical": 1}}]})",
                             "inline", error))
      << error;
  EXPECT_EQ(timeline.Header.at("scene"), "flat");
  // The seed is a number in the file, but the header keeps it as text.
  EXPECT_EQ(timeline.Header.at("seed"), "7");
  Input& input = RuntimeRef().GetInput();
  input.AddSource(timeline);
  RunFrames(1);
  EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
  EXPECT_FALSE(input.GetButton("HandBrake"));
  int downFrames = 0;
  for (int frame = 0; frame < 10; ++frame) {
    RunFrames(1);
    downFrames += input.GetButtonDown("HandBrake") ? 1 : 0;
  }
  EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
  EXPECT_TRUE(input.GetButton("HandBrake"));
  EXPECT_EQ(downFrames, 1);
  input.RemoveSource(timeline);
}

TEST_F(InputTimelineTest, ScriptsKeysMouseAndTouches) {
  InputTimeline timeline;
  std::string error;
  ASSERT_TRUE(timeline.Parse(R"({"events": [
      {"t": 0.0, "set": {"Key.F2": 1, "Touch1.X": 40, "Touch1.Y": 30, "Touch1.Down": 1, "Mouse.X": 7, "Mouse.Left": 1}},
      {"t": 0.1, "set": {"Key.F2": 0, "Touch1.X": 45}},
      {"t": 0.2, "set": {"Touch1.Down": 0}}]})",
                             "inline", error))
      << error;
  Input& input = RuntimeRef().GetInput();
  input.AddSource(timeline);
  // Phase starts as Canceled, which this script does not produce, so a frame without a touch
  // cannot pass for one of the expected phases.
  struct Seen {
    bool F2Down = false, F2Up = false;
    int Touches = 0;
    TouchPhase Phase = TouchPhase::Canceled;
  };
  std::vector<Seen> frames;
  // Twelve frames reach 0.24 s, past the last event at 0.2 s, so the frame after the touch ended
  // is seen as well.
  for (int frame = 0; frame < 12; ++frame) {
    RunFrames(1);
    Seen seen{input.GetKeyDown(Key::F2), input.GetKeyUp(Key::F2), input.TouchCount()};
    if (seen.Touches > 0) seen.Phase = input.GetTouch(0).Phase;
    frames.push_back(seen);
  }
  input.RemoveSource(timeline);
  // Frame n sees 0.02 (n + 1) s of game time: the events land on frames 0, 4 and 9.
  EXPECT_TRUE(frames[0].F2Down);
  EXPECT_EQ(frames[0].Phase, TouchPhase::Began);
  EXPECT_EQ(frames[1].Phase, TouchPhase::Stationary);
  EXPECT_TRUE(frames[4].F2Up);
  // The second event changes only Touch1.X, from 40 to 45; Y keeps its 30, and the one changed
  // coordinate is enough for Moved.
  EXPECT_EQ(frames[4].Phase, TouchPhase::Moved);
  EXPECT_EQ(frames[9].Phase, TouchPhase::Ended);
  EXPECT_EQ(frames[10].Touches, 0);
  int f2Downs = 0;
  for (const Seen& seen : frames) f2Downs += seen.F2Down ? 1 : 0;
  EXPECT_EQ(f2Downs, 1);
  // These are read after the timeline was removed: the values it set stay in the input and are not
  // reset with it.
  EXPECT_EQ(input.MousePosition().x, 7);
  EXPECT_TRUE(input.GetMouseButton(MouseButton::Left));
}

TEST_F(InputTimelineTest, KeysItPressesDriveTheNamedInputsThroughTheBindings) {
  const InputBindings bindings;  // the game's defaults: W / S push "Vertical", Space "HandBrake", R "ResetCar"
  // Where a key and the timeline both drive Vertical, the value further from zero wins. With 0.5
  // scripted, S gives -1 and takes over; with -1 scripted, W gives 1, which is only as far, so the
  // scripted -1 stays. The second case releases W at 0.04 s, well within the five frames run, and
  // must end at 0.
  const struct {
    const char* Events;
    float Vertical;
    bool HandBrake;
    int ResetCarDowns;
  } cases[] = {
      {R"([{"t": 0, "set": {"Key.W": 1}}])", 1, false, 0},
      {R"([{"t": 0, "set": {"Key.W": 1}}, {"t": 0.04, "set": {"Key.W": 0}}])", 0, false, 0},
      {R"([{"t": 0, "set": {"Vertical": 0.5}}])", 0.5f, false, 0},
      {R"([{"t": 0, "set": {"Vertical": 0.5, "Key.S": 1}}])", -1, false, 0},  // the keys push further
      {R"([{"t": 0, "set": {"Vertical": -1, "Key.W": 1}}])", -1, false, 0},   // as far: the timeline's own
      {R"([{"t": 0, "set": {"HandBrake": 1}}])", 0, true, 0},
      {R"([{"t": 0, "set": {"Key.Space": 1}}])", 0, true, 0},
      {R"([{"t": 0, "set": {"Key.R": 1}}])", 0, false, 1},
  };
  for (const auto& c : cases) {
    // Scripted values outlast their source, so each case starts on a fresh runtime; otherwise a
    // held key or axis would leak into the next one.
    Restart();
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(timeline.Parse(std::string(R"({"events": )") + c.Events + "}", "inline", error)) << error;
    timeline.UseBindings(&bindings);
    Input& input = RuntimeRef().GetInput();
    input.AddSource(timeline);
    int resetDowns = 0;
    for (int frame = 0; frame < 5; ++frame) {
      RunFrames(1);
      // Key.R stays pressed for the whole run, so this counts edges: the expected 1 means the
      // binding fires once and not on every frame.
      resetDowns += input.GetButtonDown("ResetCar") ? 1 : 0;
    }
    EXPECT_EQ(input.GetAxis("Vertical"), c.Vertical) << c.Events;
    EXPECT_EQ(input.GetButton("HandBrake"), c.HandBrake) << c.Events;
    EXPECT_EQ(resetDowns, c.ResetCarDowns) << c.Events;
    input.RemoveSource(timeline);
  }
}

// Each text breaks one rule, and the expected fragment carries the path to the offending value,
// such as events[0].set.Touch0.Z. "drive.json" is only a label here, as Parse works on the text it
// is given.
TEST(InputTimelineParseTest, BadFilesAreOneLineNamingTheProblem) {
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {R"({"events": 3})", "\"events\" must be a list"},
      {R"({"events": [{"set": {}}]})", "events[0] needs a number \"t\""},
      {R"({"events": [{"t": -1, "set": {}}]})", "events[0]: t must be"},
      {R"({"events": [{"t": 0, "set": {"Vertical": "full"}}]})", "events[0].set.Vertical: must be a number"},
      {R"({"events": [{"t": 0, "set": {"Key.F13": 1}}]})", "events[0].set.Key.F13: unknown key \"F13\""},
      {R"({"events": [{"t": 0, "set": {"Touch10.X": 1}}]})", "events[0].set.Touch10.X: touch names are Touch0"},
      {R"({"events": [{"t": 0, "set": {"Touch0.Z": 1}}]})", "events[0].set.Touch0.Z: a touch has"},
      {R"({"events": [{"t": 0, "set": {"Mouse.Wheel": 1}}]})", "events[0].set.Mouse.Wheel: the mouse has"},
      // A misspelt input name would otherwise drive nothing without a word.
      {R"({"events": [{"t": 0, "set": {"vertical": 1}}]})",
       "events[0].set.vertical: unknown input \"vertical\" (the inputs are Vertical, Horizontal, Pitch, NextGear"},
  };
  for (const auto& c : cases) {
    InputTimeline timeline;
    std::string error;
    EXPECT_FALSE(timeline.Parse(c.Text, "drive.json", error)) << c.Text;
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the message begins with the file name.
    EXPECT_EQ(error.rfind("drive.json", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// A header nested past the parser's limit is refused before anything recurses into it.
TEST(InputTimelineParseTest, SyntaxErrorsSayWhereAndDeepNestingIsRefused) {
  // In the first text the stray brace is the 13th character, right after the opening bracket, and
  // that is the column reported. The second is well-formed JSON whose 10000 nested lists are its
  // only problem, so the depth limit alone must refuse it.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"events": [})", "line 1, column 13"},
      {R"({"scene": )" + std::string(10000, '[') + std::string(10000, ']') + R"(, "events": []})", "deeper than 256"},
  };
  for (const auto& [text, expected] : cases) {
    InputTimeline timeline;
    std::string error;
    EXPECT_FALSE(timeline.Parse(text, "drive.json", error));
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    EXPECT_EQ(error.rfind("drive.json", 0), 0u) << error;
  }
}

// Opening a FIFO for reading normally blocks until a writer appears, and this one has none. Load
// must therefore notice the file type without such an open; if it did not, the test would hang
// instead of failing.
TEST_F(InputTimelineTest, AFifoIsRefusedWithoutWaiting) {
  const auto fifo = _Content / "drive.json";
  // Mode 0600 lets the owner read it, so a refusal comes from the file type and not from
  // permissions.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  InputTimeline timeline;
  std::string error;
  EXPECT_FALSE(timeline.Load(fifo, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
