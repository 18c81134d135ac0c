/*
 * Tests Preferences against real files: values go in through one instance and are read back
 * through a second one or as raw text. Loading a bad file logs errors but leaves it in place; the
 * first write then moves it to a ".corrupt" name before saving. Tests that count errors open a
 * LogCapture around the step they measure. The last test covers how the default path is picked
 * from environment variables.
 */
#include "Engine/Core/Preferences.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, so tests can compare the file byte for byte.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Sorted because directory iteration has no defined order and callers compare with a fixed list.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PreferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The test name plus a clock reading gives each run its own folder, so tests running at the
    // same time do not share files.
    _folder = fs::temp_directory_path() / ("torvan-prefs-" + std::string(info->name()) + "-" +
                                                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(_folder);
    fs::create_directories(_folder);
  }
  void TearDown() override { fs::remove_all(_folder); }

  fs::path _folder;
  fs::path File() const { return _folder / "preferences.json"; }
};

TEST_F(PreferencesTest, ValuesSurviveANewInstance) {
  {
    Preferences prefs(File());
    EXPECT_FALSE(prefs.HasKey("volume"));
    EXPECT_EQ(prefs.GetInt("volume", 80), 80);
    prefs.SetInt("volume", 65);
    prefs.SetInt("car", -3);
    prefs.SetInt("laps", 1);
    prefs.DeleteKey("laps");
  }
  // The first instance is gone by now, so these values can come from the file alone.
  Preferences again(File());
  EXPECT_EQ(again.GetInt("volume", 80), 65);
  EXPECT_EQ(again.GetInt("car"), -3);
  EXPECT_FALSE(again.HasKey("laps"));
  // Pins the written form: keys in sorted order, two-space indent, a newline at the end, and no
  // trace of the deleted key.
  EXPECT_EQ(ReadText(File()), "{\n  \"car\": -3,\n  \"volume\": 65\n}\n");
}

TEST_F(PreferencesTest, WriteLeavesNoTempFileAndCreatesFolders) {
  const fs::path nested = _folder / "a" / "b" / "preferences.json";
  Preferences prefs(nested);
  prefs.SetInt("x", 1);
  // The full listing would show a leftover temporary file. Neither "a" nor "b" existed before the
  // write.
  EXPECT_EQ(Entries(nested.parent_path()), std::vector<std::string>{"preferences.json"});
  EXPECT_EQ(Preferences(nested).GetInt("x"), 1);
}

TEST_F(PreferencesTest, CorruptFileIsKeptAsideUntilFirstWrite) {
  const std::string garbage = "{\"volume\": 5,";
  WriteText(File(), garbage);
  WriteText(_folder / "preferences.json.corrupt", "older");
  // Optional so that it can be built inside the capture's scope and still be used after it.
  std::optional<Preferences> prefs;
  {
    LogCapture capture;
    prefs.emplace(File());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.HasError(File().string()));
  }
  EXPECT_FALSE(prefs->HasKey("volume"));
  // Loading must not touch the bad file; the move waits for a write.
  EXPECT_EQ(ReadText(File()), garbage);

  prefs->SetInt("volume", 8);
  // The second write finds a good file and must not set another copy aside; the listing below
  // would show a ".corrupt.3".
  prefs->SetInt("volume", 9);
  // An earlier copy from another bad day is the player's too: it stays, the new one goes beside it.
  EXPECT_EQ(ReadText(_folder / "preferences.json.corrupt"), "older");
  EXPECT_EQ(ReadText(_folder / "preferences.json.corrupt.2"), garbage);
  EXPECT_EQ(nlohmann::json::parse(ReadText(File())), nlohmann::json({{"volume", 9}}));
  EXPECT_EQ(Entries(_folder), (std::vector<std::string>{"preferences.json", "preferences.json.corrupt",
                                                        "preferences.json.corrupt.2"}));
}

// A value the program cannot read would vanish at the next save; the file as written is kept.
TEST_F(PreferencesTest, AFileWithValuesThatAreNotIntegersIsKeptAsideAtTheFirstWrite) {
  for (const char* text : {R"({"Quality": "2", "GamePadP1": 1})", R"({"Quality": 2.5})", R"({"Quality": true})"}) {
    SCOPED_TRACE(text);
    // Without an empty folder, the copy from the previous text would hold the ".corrupt" name and
    // this one would land in ".corrupt.2".
    fs::remove_all(_folder);
    fs::create_directories(_folder);
    WriteText(File(), text);
    std::optional<Preferences> prefs;
    {
      LogCapture capture;
      prefs.emplace(File());
      EXPECT_EQ(capture.ErrorCountContaining("'Quality'"), 1u);
    }
    prefs->SetInt("CameraIndex0", 1);
    EXPECT_EQ(ReadText(_folder / "preferences.json.corrupt"), text);
    EXPECT_EQ(Preferences(File()).GetInt("CameraIndex0"), 1);
  }
}

#ifndef _WIN32
TEST_F(PreferencesTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading blocks until a writer appears, so a constructor that simply opened
  // the path would hang here.
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  LogCapture capture;
  Preferences prefs(File());
  EXPECT_EQ(capture.ErrorCountContaining("not a regular file"), 1u);
  EXPECT_FALSE(prefs.HasKey("Quality"));
}
#endif

TEST_F(PreferencesTest, NonObjectFileIsCorrupt) {
  WriteText(File(), "[1, 2]");
  LogCapture capture;
  Preferences prefs(File());
  EXPECT_EQ(capture.Errors().size(), 1u);
  // Deleting a key that does not exist still counts as the first write and sets the bad file
  // aside.
  prefs.DeleteKey("anything");
  EXPECT_TRUE(fs::exists(_folder / "preferences.json.corrupt"));
}

TEST_F(PreferencesTest, BadEntriesAreSkippedOneByOne) {
  // "low" is the smallest 32-bit integer and is accepted; "huge" is above 2147483647. Three of the
  // five entries are bad, hence three errors.
  WriteText(File(), R"({"good": 4, "text": "x", "fraction": 1.5, "huge": 3000000000, "low": -2147483648})");
  LogCapture capture;
  Preferences prefs(File());
  EXPECT_EQ(prefs.GetInt("good"), 4);
  EXPECT_EQ(prefs.GetInt("low"), -2147483648);
  EXPECT_EQ(capture.Errors().size(), 3u);
  for (const char* key : {"'text'", "'fraction'", "'huge'"}) {
    EXPECT_TRUE(capture.HasError(key)) << key;
    EXPECT_FALSE(prefs.HasKey(key));
  }
}

TEST_F(PreferencesTest, FailedWriteKeepsValueInMemory) {
  WriteText(_folder / "blocker", "");  // a file where the folder should be
  Preferences prefs(_folder / "blocker" / "preferences.json");
  // Started after the constructor, so the one error counted below comes from SetInt.
  LogCapture capture;
  prefs.SetInt("volume", 3);
  EXPECT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(prefs.GetInt("volume"), 3);
}

#ifndef _WIN32
// Sets or clears environment variables for one scope, restoring the old values afterwards.
class EnvGuard {
 public:
  // Remembers the current value before changing it; nullopt records that the name was not set. A
  // null value unsets the name, which differs from setting it to "".
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    _saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvGuard() {
    // Undone in reverse, so a name set twice ends with the value it had before the first Set.
    for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

TEST(PreferencesDefaultFileTest, FollowsEnvironment) {
  // Listed by priority. An empty TORVAN_CONFIG_DIR counts as unset, a relative XDG_CONFIG_HOME is
  // ignored, and with nothing set the result is relative to the working directory. The first
  // variable is used as the folder itself; the XDG and HOME paths get a "torvan" folder added.
  const struct {
    const char* Config;
    const char* Xdg;
    const char* Home;
    const char* Expected;
  } cases[] = {
      {"/c", "/x", "/h", "/c/preferences.json"},
      {"", "/x", "/h", "/x/torvan/preferences.json"},
      {nullptr, "relative", "/h", "/h/.config/torvan/preferences.json"},
      {nullptr, nullptr, "/h", "/h/.config/torvan/preferences.json"},
      {nullptr, nullptr, nullptr, "torvan-config/preferences.json"},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so the real environment is back before the next one starts.
    EnvGuard env;
    env.Set("TORVAN_CONFIG_DIR", c.Config);
    env.Set("XDG_CONFIG_HOME", c.Xdg);
    env.Set("HOME", c.Home);
    EXPECT_EQ(Preferences::DefaultFile(), fs::path(c.Expected)) << c.Expected;
  }
}
#endif

}  // namespace
}  // namespace Engine
