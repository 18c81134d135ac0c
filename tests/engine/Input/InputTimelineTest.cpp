#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Input/InputTimeline.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

using InputTimelineTest = TorvanTest::SceneTest;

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
  };
  for (const auto& c : cases) {
    InputTimeline timeline;
    std::string error;
    EXPECT_FALSE(timeline.Parse(c.Text, "drive.json", error)) << c.Text;
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    EXPECT_EQ(error.rfind("drive.json", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
