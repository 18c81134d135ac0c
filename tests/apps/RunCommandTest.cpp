/*
 * Runs the application in-process through TorvanApp::Run with small JSON timelines and recordings,
 * then checks exit code, printed text, telemetry CSV, logged errors and the recorded WAV. A test
 * fills RunOptions, mostly starting from Track(), and RunPrinting runs them while capturing
 * stdout; RunTrack and DriveScene are built on it, and DriveScene also condenses the CSV into a
 * Drive. Refusals are looked for in _Log rather than in the printed text, so a loop that counts
 * errors has to clear the log before each run. Input and output files share one temporary folder
 * that lives as long as the fixture.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Commands.h"
#include "ContentHash.h"
#include "Engine/Core/Log.h"
#include "SceneFixture.h"
#include "menu/CarSelector.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, which the byte-for-byte CSV comparison and the WAV
// offsets depend on. A file that cannot be opened reads as an empty string rather than failing
// here.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A telemetry file as rows of fields; the fields written here never hold commas.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& file) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string>& row = rows.emplace_back();
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
    // getline yields no field after a final comma, so "a,b," would come out as two fields. Adding
    // the empty third keeps such a row as long as the header, which DriveScene relies on when it
    // takes the last field as the events.
    if (!line.empty() && line.back() == ',') row.emplace_back();
  }
  return rows;
}

// What a timeline drive left in its telemetry: rows, top speed and every event noted.
struct Drive {
  // Neither 0 nor 1, the two codes the tests expect, so a value that was never assigned cannot
  // pass for a result.
  int ExitCode = -1;
  std::string Printed;
  std::size_t Rows = 0;
  float TopSpeed = 0;  // m/s
  std::string Events;  // each row's events, "|"-joined
};

class RunCommandTest : public testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's files. Tests
  // within one process reuse the same path, which works because the destructor empties it before
  // the next fixture is built.
  RunCommandTest() : _Dir(fs::temp_directory_path() / fs::path("torvan-run-" + std::to_string(::getpid()))) {
    fs::create_directories(_Dir);
  }
  ~RunCommandTest() override { fs::remove_all(_Dir); }

  // The stream is a temporary, so it is flushed and closed at the end of its statement and the
  // file is complete before the path is returned. A name with a subfolder needs that folder to
  // exist already, since ofstream creates none.
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(_Dir / name, std::ios::binary) << text;
    return _Dir / name;
  }

  // Runs the test track with a timeline and returns what the program printed.
  std::string RunTrack(const fs::path& timeline, const fs::path& csv, int& exitCode) {
    TorvanApp::RunOptions options = Track();
    options.Input = timeline;
    options.Telemetry = csv;
    options.Hash = true;
    return RunPrinting(options, exitCode);
  }

  // The physics step is 0.02 s, so the default 4 s makes 200 steps and DriveScene's default 3 s
  // makes 150; the row counts expected below follow from these.
  static TorvanApp::RunOptions Track(float seconds = 4) {
    TorvanApp::RunOptions options;
    options.Content = TorvanTest::ContentRoot();
    options.Scene = "testtrack";
    options.Seconds = seconds;
    return options;
  }

  // Runs `scene` for `seconds` with a timeline of `events`, telemetry on the car named `driven`.
  Drive DriveScene(const char* scene, const std::string& events, const std::string& driven = "", float seconds = 3) {
    TorvanApp::RunOptions options = Track(seconds);
    options.Scene = scene;
    options.Driven = driven;
    // `events` is the JSON array alone; the object around it is added here. It has no "frames" or
    // header fields, so the run takes it as a hand-written timeline and not as a recording.
    options.Input = Write("drive.json", R"({"events": )" + events + "}");
    options.Telemetry = _Dir / "drive.csv";
    Drive drive;
    drive.Printed = RunPrinting(options, drive.ExitCode);
    const auto rows = ReadCsv(options.Telemetry);
    // A run that left no telemetry returns with zero rows and no speed, while ExitCode and Printed
    // are already filled in to explain why.
    if (rows.empty()) return drive;
    drive.Rows = rows.size() - 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      // Row 0 is the header, hence the start at 1, and field 1 is speed_ms. Moving that column
      // would silently change what TopSpeed measures.
      drive.TopSpeed = std::max(drive.TopSpeed, std::stof(rows[i][1]));
      // The events are the last column, so the last field counts as events only when the row is as
      // long as the header; in a shorter row it would be some other column's value.
      if (!rows[i].back().empty() && rows[i].size() == rows[0].size()) drive.Events += rows[i].back() + "|";
    }
    return drive;
  }

  // GoogleTest allows one stdout capture at a time, so each CaptureStdout has to be closed by
  // GetCapturedStdout before another run begins. The text is fetched after Run returns and
  // therefore holds everything it printed.
  static std::string RunPrinting(const TorvanApp::RunOptions& options, int& exitCode) {
    testing::internal::CaptureStdout();
    exitCode = TorvanApp::Run(options);
    return testing::internal::GetCapturedStdout();
  }

  fs::path _Dir;
  // Collects log lines for the whole test, across several runs if there are any, until Clear is
  // called.
  Engine::LogCapture _Log;
};

TEST_F(RunCommandTest, TheSameTimelineTwiceGivesIdenticalTelemetryAndStateHash) {
  const fs::path timeline = Write("drive.json", R"({"events": [
      {"t": 0, "set": {"Vertical": 1}}, {"t": 2, "set": {"Horizontal": 0.5}}, {"t": 3, "set": {"Vertical": -1}}]})");
  int first = -1, second = -1;
  const std::string printedA = RunTrack(timeline, _Dir / "a.csv", first);
  const std::string printedB = RunTrack(timeline, _Dir / "b.csv", second);
  ASSERT_EQ(first, 0) << printedA;
  ASSERT_EQ(second, 0);
  const std::string csv = ReadFile(_Dir / "a.csv");
  EXPECT_EQ(csv, ReadFile(_Dir / "b.csv"));
  // 4 s at 0.02 s a step is 200 rows, and the header makes 201 line ends.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 200) << "a header and one row per physics step";
  const auto hashAt = printedA.find("state hash: ");
  ASSERT_NE(hashAt, std::string::npos);
  // The label "state hash: " is 12 characters long, so 29 takes in the 17 that follow it. If the
  // second run printed no label, substr would throw and the test would fail rather than compare
  // nothing.
  EXPECT_EQ(printedA.substr(hashAt, 29), printedB.substr(printedB.find("state hash: "), 29));
}

TEST_F(RunCommandTest, ABadTimelineOrAMissingCarIsOneErrorLine) {
  int exitCode = 0;
  // The time "soon" is a string where a number belongs. The one error line must name the file, so
  // that a user with several timelines knows which to mend.
  RunTrack(Write("broken.json", R"({"events": [{"t": "soon"}]})"), {}, exitCode);
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("broken.json"), std::string::npos);

  TorvanApp::RunOptions options;
  options.Content = TorvanTest::ContentRoot();
  options.Scene = "testtrack";
  options.Seconds = 0.1f;
  options.Driven = "Nobody";
  options.Telemetry = _Dir / "none.csv";
  testing::internal::CaptureStdout();
  EXPECT_EQ(TorvanApp::Run(options), 1);
  testing::internal::GetCapturedStdout();
  // The log still holds the error of the broken timeline above, so this looks for the message
  // instead of counting lines.
  EXPECT_TRUE(_Log.HasError("no car named \"Nobody\""));
}

// Track() runs "testtrack" while the timeline names "flat". Even with no events in it, the
// mismatch alone must stop the run.
TEST_F(RunCommandTest, ATimelineRecordedOnAnotherSceneIsRefused) {
  int exitCode = 0;
  RunTrack(Write("other.json", R"({"scene": "flat", "events": []})"), {}, exitCode);
  EXPECT_EQ(exitCode, 1);
  EXPECT_TRUE(_Log.HasError("was recorded on scene \"flat\""));
}

TEST_F(RunCommandTest, ARecordingMadeWithOtherContentIsRefused) {
  int exitCode = 0;
  // The scene matches here and the content value does not, so the single error can only be about
  // the content.
  RunTrack(Write("old.json", R"({"content": "0123456789abcdef", "scene": "testtrack", "events": []})"), {}, exitCode);
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("was recorded with other content"));
}

// The recorded frames add up to 0.03 + 0.01 + 0.04 + 0.02 = 0.10 s, which is five fixed steps of
// 0.02 s spread over four uneven frames. Track() asks for 4 s, or 200 steps, so a count of 5 shows
// that the recording sets the length.
TEST_F(RunCommandTest, ARecordingReplaysExactlyItsOwnFrames) {
  int exitCode = 0;
  // Computed from the content itself, so the recording stays acceptable when the content changes.
  const std::string content = TorvanApp::ContentHash(TorvanTest::ContentRoot());
  const std::string printed = RunTrack(
      Write("session.json", R"({"content": ")" + content + R"(", "scene": "testtrack", "seed": "9",
        "frames": [0.03, 0.01, 0.04, 0.02], "events": [{"t": 0.03, "set": {"Vertical": 1}}]})"),
      {}, exitCode);
  EXPECT_EQ(exitCode, 0) << printed;
  EXPECT_NE(printed.find("frames: 4\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("fixed steps: 5\n"), std::string::npos) << "0.1 s of frames, whatever --seconds says";
}

TEST_F(RunCommandTest, ARecordingWithoutItsHeaderIsRefusedWhileAHandTimelineRuns) {
  const std::string content = TorvanApp::ContentHash(TorvanTest::ContentRoot());
  // Listing "frames" is what makes a file a recording. The first case lacks all three header
  // fields and the message names them all; the second has its content, so the list starts at
  // "scene"; the third has no frames and runs without a header.
  const struct {
    std::string Text;
    int ExitCode;
    const char* Expected;
  } cases[] = {
      {R"({"frames": [0.02, 0.02], "events": []})", 1,
       "is a recording (it lists its frames) without its header: no \"content\", \"scene\", \"seed\""},
      {R"({"content": ")" + content + R"(", "frames": [0.02], "events": []})", 1, "without its header: no \"scene\""},
      {R"({"events": [{"t": 0, "set": {"Vertical": 1}}]})", 0, nullptr},
  };
  for (const auto& c : cases) {
    _Log.Clear();
    int exitCode = -1;
    RunTrack(Write("timeline.json", c.Text), {}, exitCode);
    EXPECT_EQ(exitCode, c.ExitCode) << c.Text;
    if (!c.Expected) {
      // The streamed message is evaluated only when the check fails, so Errors()[0] is not touched
      // while the list is empty.
      EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
      continue;
    }
    ASSERT_EQ(_Log.Errors().size(), 1u) << c.Text;
    EXPECT_TRUE(_Log.HasError(c.Expected)) << _Log.Errors()[0];
  }
}

TEST_F(RunCommandTest, InFreeDriveTheTimelineDrivesTheCarNamedByDrive) {
  const Drive drive = DriveScene("freedrive", R"([{"t": 0, "set": {"Vertical": 1}}])", "Hatchback");
  ASSERT_EQ(drive.ExitCode, 0) << drive.Printed;
  EXPECT_NE(drive.Printed.find("player car \"Hatchback\""), std::string::npos) << drive.Printed;
  EXPECT_GT(drive.TopSpeed, 3.0f) << "the telemetry of the named car shows it driving";
}

// A Car of -1 leaves the choice to the timeline, and without a usable one there the car is Sports.
// A car given in the options wins: 1 against the pickup timeline's 2 gives the Hatchback. A
// timeline car that is no number logs an error, yet the run goes on with Sports and exits 0.
TEST_F(RunCommandTest, CarOrTheTimelinesCarChoosesThePlayersCarAsTheMenuWould) {
  const fs::path plain = Write("plain.json", R"({"events": []})");
  const fs::path pickup = Write("pickup.json", R"({"car": 2, "events": []})");
  const fs::path broken = Write("broken.json", R"({"car": "two", "events": []})");
  const struct {
    int Car;
    fs::path Timeline;
    const char* Expected;
  } cases[] = {{-1, plain, "(Sports)"}, {1, plain, "(Hatchback)"}, {-1, pickup, "(Pickup)"},
               {1, pickup, "(Hatchback)"}, {-1, broken, "(Sports)"}};
  for (const auto& c : cases) {
    _Log.Clear();
    TorvanApp::RunOptions options = Track(0.1f);
    options.Scene = "freedrive";
    options.Car = c.Car;
    options.Input = c.Timeline;
    int exitCode = -1;
    const std::string printed = RunPrinting(options, exitCode);
    EXPECT_EQ(exitCode, 0) << printed;
    EXPECT_NE(printed.find(std::string("player car \"Player\" ") + c.Expected), std::string::npos)
        << c.Car << " " << c.Timeline << "\n" << printed;
    // Compares two truths, so the error must appear for the broken timeline and must be absent in
    // the other four cases.
    EXPECT_EQ(_Log.HasError("the timeline's car \"two\" is not a whole number"), c.Timeline == broken);
  }
  // The index is static and outlives the runs, so it goes back to 0 lest a later test in this
  // process start with another car.
  Torvan::CarSelector::carIndex = 0;
}

TEST_F(RunCommandTest, ARecordingReplaysWithTheCarItWasRecordedDriving) {
  const std::string content = TorvanApp::ContentHash(TorvanTest::ContentRoot());
  const fs::path recording = Write("session.json", R"({"content": ")" + content + R"(", "scene": "freedrive",
      "seed": "1", "drive": "Pickup", "frames": [0.02, 0.02, 0.02], "events": [{"t": 0, "set": {"Vertical": 1}}]})");
  // With no car asked for, the recording's own "drive" decides. Asking for the same car is
  // accepted, while another one is refused, because the recorded input would then drive a
  // different car.
  const struct {
    const char* Driven;
    int ExitCode;
    const char* Expected;
  } cases[] = {{"", 0, nullptr}, {"Pickup", 0, nullptr}, {"Hatchback", 1, "recorded driving \"Pickup\", not \"Hatchback\""}};
  for (const auto& c : cases) {
    _Log.Clear();
    TorvanApp::RunOptions options = Track();
    options.Scene = "freedrive";
    options.Input = recording;
    options.Driven = c.Driven;
    int exitCode = -1;
    const std::string printed = RunPrinting(options, exitCode);
    EXPECT_EQ(exitCode, c.ExitCode) << c.Driven;
    if (c.Expected) {
      EXPECT_TRUE(_Log.HasError(c.Expected)) << c.Driven;
    } else {
      EXPECT_NE(printed.find("player car \"Pickup\""), std::string::npos) << c.Driven << printed;
    }
  }
}

TEST_F(RunCommandTest, TimelineKeysActAsInTheWindowAndTheTelemetryFollowsTheCar) {
  // Where a key does something to the car, it is pressed at 1 s, after a second of throttle, so
  // the event happens to a moving car and two seconds of telemetry follow it.
  const struct {
    const char* Scene;
    const char* Events;
    const char* Expected;  // in the events column
  } cases[] = {
      {"testtrack", R"([{"t": 0, "set": {"Key.W": 1}}])", ""},  // W is throttle through its binding
      {"freedrive", R"([{"t": 0, "set": {"Key.W": 1}}])", ""},
      {"testtrack", R"([{"t": 0, "set": {"Vertical": 1}}, {"t": 1, "set": {"Key.R": 1}}])", "reset"},
      {"freedrive", R"([{"t": 0, "set": {"Vertical": 1}}, {"t": 1, "set": {"Key.R": 1}}])", "reset"},
      {"freedrive", R"([{"t": 0, "set": {"Vertical": 1}}, {"t": 1, "set": {"Key.N": 1}}])", "switch Hatchback"},
      {"freedrive", R"([{"t": 0, "set": {"Vertical": 1}}, {"t": 1, "set": {"Key.F2": 1}}])", "rebuild Sports"},
      {"freedrive", R"([{"t": 0, "set": {"Vertical": 1}}, {"t": 1, "set": {"Key.F3": 1}}])", "restart Player"},
  };
  for (const auto& c : cases) {
    const Drive drive = DriveScene(c.Scene, c.Events);
    ASSERT_EQ(drive.ExitCode, 0) << c.Events << drive.Printed;
    // 3 s at 0.02 s a step. A switch, rebuild or restart halfway must not cost a row.
    EXPECT_EQ(drive.Rows, 150u) << c.Scene << " " << c.Events << ": a row for every step, whatever car it is";
    EXPECT_GT(drive.TopSpeed, 3.0f) << c.Scene << " " << c.Events;
    // An empty Expected is found in any string, so the two throttle cases rest on the row count
    // and the speed above.
    EXPECT_NE(drive.Events.find(c.Expected), std::string::npos) << c.Events << " gave " << drive.Events;
  }
}

// The player's own bindings, from the config folder, are the ones a script's keys go through.
TEST_F(RunCommandTest, TimelineKeysActThroughThePlayersOwnBindings) {
  const char* before = std::getenv("TORVAN_CONFIG_DIR");
  // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = before ? before : "";
  fs::create_directories(_Dir / "config");
  Write("config/bindings.json", R"({"type": "InputBindings", "Inputs": [{"Name": "ResetCar", "Keys": ["K"]}]})");
  ::setenv("TORVAN_CONFIG_DIR", (_Dir / "config").c_str(), 1);
  const Drive byK = DriveScene("testtrack", R"([{"t": 0, "set": {"Vertical": 1}}, {"t": 1, "set": {"Key.K": 1}}])");
  const Drive byR = DriveScene("testtrack", R"([{"t": 0, "set": {"Vertical": 1}}, {"t": 1, "set": {"Key.R": 1}}])");
  // Restored before the assertions, since a failing ASSERT leaves the test at once and later tests
  // would inherit the folder. A variable that was not set is removed, which is not the same as
  // setting it to an empty string.
  if (before) {
    ::setenv("TORVAN_CONFIG_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TORVAN_CONFIG_DIR");
  }
  ASSERT_EQ(byK.ExitCode, 0) << byK.Printed;
  EXPECT_NE(byK.Events.find("reset"), std::string::npos) << byK.Events;
  EXPECT_EQ(byR.Events.find("reset"), std::string::npos) << "R is no longer the reset key: " << byR.Events;
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
}

TEST_F(RunCommandTest, TelemetryKeepsItsColumnsFirstAndAddsBodyWheelAndEventColumns) {
  // The untagged hatchback of the test track, steered left into its neighbours.
  const Drive drive = DriveScene("testtrack", R"([{"t": 0, "set": {"Vertical": 1, "Horizontal": -1}}])", "Hatchback");
  ASSERT_EQ(drive.ExitCode, 0) << drive.Printed;
  const std::string csv = ReadFile(_Dir / "drive.csv");
  const std::string firstLine = csv.substr(0, csv.find('\n'));
  // rfind with position 0 can match only at the very start, so this is a prefix test: scripts that
  // read these columns by index keep working when new ones are added behind them.
  EXPECT_EQ(firstLine.rfind("time,speed_ms,speed_kmh,EngineRPM,CurrentGear,throttle_pedal,throttle,brake_pedal,brake,"
                            "CurrentSteerAngle,VelocityAngle,wheel0_forward_slip,wheel0_sideways_slip,wheel0_grounded,",
                            0),
            0u);
  // The commas at the ends make the names match as whole neighbouring columns, so order is checked
  // as well as presence. "events" has none after it, being the last.
  for (const char* column : {",CurrentTurbo,position_x,position_y,position_z,heading,yaw_rate,pitch,roll,wheel0_rpm,",
                             ",wheel3_ground,wheel3_CurrentBrakeTorque,InHandBrake,InChangeGear,InCutOff,EngineLoad,"
                             "EngineHealth,events"}) {
    EXPECT_NE(firstLine.find(column), std::string::npos) << column;
  }
  EXPECT_NE(csv.find(",Asphalt,"), std::string::npos) << "each wheel's ground by name";
  EXPECT_NE(drive.Events.find("collision "), std::string::npos) << drive.Events;
  EXPECT_NE(drive.Events.find(" m/s with Pickup"), std::string::npos) << drive.Events;
}

TEST_F(RunCommandTest, ASceneIndexTooLargeForAnIntIsOneErrorLine) {
  TorvanApp::RunOptions options = Track();
  // Larger than 2147483647, the most a 32-bit int holds, so the conversion must report the range
  // instead of wrapping to some valid scene.
  options.Scene = "99999999999";
  int exitCode = 0;
  RunPrinting(options, exitCode);
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("scene index 99999999999 is outside the scene list")) << _Log.Errors()[0];
}

TEST_F(RunCommandTest, AMissingContentFolderIsReportedAsMissingNotAsAnUnknownScene) {
  // The first folder does not exist; the second is the test's own folder, which exists but has no
  // scenes.json. Both fail before the valid scene name from Track() can matter.
  const struct {
    fs::path Content;
    const char* Expected;
  } cases[] = {
      {_Dir / "no-such-folder", "no-such-folder\" does not exist"},
      {_Dir, "is not a content folder: it has no scenes.json"},
  };
  for (const auto& c : cases) {
    _Log.Clear();
    TorvanApp::RunOptions options = Track();
    options.Content = c.Content;
    int exitCode = 0;
    RunPrinting(options, exitCode);
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(_Log.Errors().size(), 1u) << c.Expected;
    EXPECT_TRUE(_Log.HasError(c.Expected)) << _Log.Errors()[0];
  }
}

// Zero channels, bits or rate mean that no format chunk was read. Samples holds the channels
// interleaved, so a stereo frame takes two entries.
struct WavFile {
  int Channels = 0;
  int Bits = 0;
  int Rate = 0;
  std::vector<std::int16_t> Samples;
};

// Walks the chunks of a PCM WAV file; a file that is not one reads with no channels.
WavFile ReadWav(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  WavFile wav;
  // The size is checked first because compare throws when its start lies beyond the end of the
  // string. Bytes 4 to 7 hold the RIFF size, which is not needed here.
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
  // memcpy reads at any alignment, in the byte order of the machine; WAV numbers are
  // little-endian. The caller must make sure that four bytes are left at `at`.
  const auto u32 = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    // A chunk may claim more than the file holds, so its size is cut to what is left: a claim of
    // 1000 bytes with 600 remaining gives 600. The loop condition guarantees the 8 header bytes,
    // so the subtraction cannot wrap below zero.
    const std::size_t size = std::min<std::size_t>(u32(at + 4), bytes.size() - at - 8);
    // Offsets count from the chunk's 8-byte header: channels at 2 in the body, rate at 4, bits at
    // 14. One byte is enough for the channel and bit counts expected here.
    if (id == "fmt " && size >= 16) {
      wav.Channels = static_cast<unsigned char>(bytes[at + 10]);
      wav.Rate = static_cast<int>(u32(at + 12));
      wav.Bits = static_cast<unsigned char>(bytes[at + 22]);
    } else if (id == "data") {
      wav.Samples.resize(size / 2);
      std::memcpy(wav.Samples.data(), bytes.data() + at + 8, wav.Samples.size() * 2);
    }
    // RIFF pads chunks of odd length to an even one: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    // Without the pad the next id would be read one byte early.
    at += 8 + size + (size & 1);
  }
  return wav;
}

TEST_F(RunCommandTest, AudioOutWritesWhatTheListenerHeardForTheRunsLength) {
  TorvanApp::RunOptions options = Track(2);
  options.Scene = "walltest";  // the car meets the wall: impacts to hear
  options.AudioOut = _Dir / "heard.wav";
  int exitCode = -1;
  const std::string printed = RunPrinting(options, exitCode);
  ASSERT_EQ(exitCode, 0) << printed;
  const WavFile wav = ReadWav(options.AudioOut);
  EXPECT_EQ(wav.Channels, 2);
  EXPECT_EQ(wav.Bits, 16);
  EXPECT_EQ(wav.Rate, 44100);
  EXPECT_EQ(wav.Samples.size(), 2u * 44100 * 2);  // two seconds of stereo frames
  // Compared by magnitude, as the loudest sample may be negative. The values are promoted to int,
  // so even -32768 has a valid absolute value.
  const auto loudest = std::max_element(wav.Samples.begin(), wav.Samples.end(),
                                        [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
  // max_element returns end() for an empty list, which must be ruled out before the dereference
  // below.
  ASSERT_NE(loudest, wav.Samples.end());
  EXPECT_GT(std::abs(*loudest), 1000) << "the recording is silent";
}

TEST_F(RunCommandTest, AnAudioOutThatCannotBeWrittenIsOneErrorLineAndExitCodeOne) {
  TorvanApp::RunOptions options = Track(0.1f);
  // The parent folder does not exist, so the file cannot be created. Everything else in the
  // options is valid, which leaves the sound file as the one cause of exit code 1.
  options.AudioOut = _Dir / "no-such-folder" / "heard.wav";
  int exitCode = -1;
  RunPrinting(options, exitCode);
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("heard.wav")) << _Log.Errors()[0];
}

}  // namespace
