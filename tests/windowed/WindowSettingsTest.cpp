/*
 * Checks how window settings are loaded from and saved to a JSON file. Each test gets an empty
 * folder and a log capture, puts a file or an obstacle in place, then compares the loaded values,
 * the logged errors and what is left on disk. Loading falls back to usable values when the file is
 * bad, and saving must not lose what was there: unusable files are set aside, unknown keys are
 * carried over, and a failed save leaves the old entry alone.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "EngineBackends/WindowSettings.h"
#include "TestFolder.h"

using EngineBackends::WindowSettings;
namespace fs = std::filesystem;

namespace {

class WindowSettingsTest : public testing::Test {
 protected:
  WindowSettingsTest() {
    _Folder = TorvanWindowedTest::FreshTestFolder();
  }
  ~WindowSettingsTest() override { fs::remove_all(_Folder); }

  fs::path Write(const std::string& text) {
    const fs::path file = _Folder / "window.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(file) << text;
    return file;
  }

  static std::string ReadText(const fs::path& file) {
    // Binary mode returns the bytes unchanged, which the comparison with set-aside files relies
    // on.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path _Folder;
  Engine::LogCapture _Log;
};

TEST_F(WindowSettingsTest, LivesBesideThePreferencesFile) {
  EXPECT_EQ(WindowSettings::FileBeside("/home/a/.config/torvan/preferences.json"),
            fs::path("/home/a/.config/torvan/window.json"));
}

TEST_F(WindowSettingsTest, AMissingFileGivesTheDefaultsQuietly) {
  EXPECT_EQ(WindowSettings::Load(_Folder / "none.json"), WindowSettings{});
  EXPECT_FALSE(_Log.HasError(""));
}

TEST_F(WindowSettingsTest, SavedSettingsComeBackAndNoTempFileIsLeft) {
  // Width, height, full screen and volume all differ from the defaults, so a field lost on the way
  // would show. 0.25 is exact in binary and survives the trip through text.
  WindowSettings saved{1600, 900, true, 0.25f};
  const fs::path file = _Folder / "deeper" / "window.json";  // the folder is made
  ASSERT_TRUE(saved.Save(file));
  EXPECT_EQ(WindowSettings::Load(file), saved);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  EXPECT_FALSE(_Log.HasError(""));
}

TEST_F(WindowSettingsTest, BadFilesAndFieldsFallBackWithOneErrorLine) {
  struct Case {
    const char* Text;
    WindowSettings Expected;
    const char* Error;
  };
  // A bad field does not discard the good ones. Width 5 falls back to 1280, Height 99999 is cut to
  // MaxSize, and Fullscreen true is kept. Rows with two bad fields still expect a single error
  // line.
  const Case cases[] = {
      {"{ not json", {}, "line 1, column 4"},
      {"[1, 2]", {}, "not a JSON object"},
      {R"({"Width": 5, "Height": 99999, "Fullscreen": true})", {1280, WindowSettings::MaxSize, true, 1}, "Width 5"},
      {R"({"Fullscreen": "yes", "MasterVolume": 3})", {1280, 720, false, 1}, "Fullscreen is not a usable true/false"},
      {R"({"Width": 1e300, "MasterVolume": -0.5})", {1280, 720, false, 0}, "Width is not a usable number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Errors from the previous case would otherwise add to this one's count.
    _Log.Clear();
    const fs::path file = Write(c.Text);
    EXPECT_EQ(WindowSettings::Load(file), c.Expected);
    EXPECT_EQ(_Log.Errors().size(), 1u);
    EXPECT_TRUE(_Log.HasError(c.Error)) << (_Log.Errors().empty() ? "" : _Log.Errors()[0]);
    EXPECT_TRUE(_Log.HasError(file.string()));
  }
}

TEST_F(WindowSettingsTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading normally blocks until a writer appears, so a load that opened it
  // before checking the file type would hang here.
  ASSERT_EQ(::mkfifo((_Folder / "window.json").c_str(), 0600), 0);
  EXPECT_EQ(WindowSettings::Load(_Folder / "window.json"), WindowSettings{});
  EXPECT_EQ(_Log.ErrorCountContaining("not a regular file"), 1u);
}

TEST_F(WindowSettingsTest, AFailedSaveSaysSoAndKeepsTheOldFile) {
  const fs::path file = _Folder / "window.json";
  // The child folder makes the obstacle non-empty, so neither a rename nor a plain remove can
  // clear it away.
  fs::create_directories(file / "kept");  // a folder in the file's place cannot be replaced
  EXPECT_FALSE((WindowSettings{1024, 768, false, 1}).Save(file));
  EXPECT_TRUE(_Log.HasError("cannot replace"));
  EXPECT_TRUE(fs::exists(file / "kept"));
  // The listing is not recursive, so the one entry is the window.json folder itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(_Folder), fs::directory_iterator()), 1) << "no temporary is left";
}

// Whatever made the file unusable, saving keeps it beside the new one, and an earlier copy too.
TEST_F(WindowSettingsTest, AnUnusableFileIsSetAsideAtTheNextSave) {
  const char* texts[] = {"{ not json", "[1, 2]", R"({"Width": 5})", R"({"Fullscreen": "yes"})"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Starts each case without the numbered copies left by the one before.
    fs::remove_all(_Folder);
    fs::create_directories(_Folder);
    // Takes the first set-aside name, so the new copy has to go to ".corrupt.2" instead of
    // overwriting this one.
    std::ofstream(_Folder / "window.json.corrupt") << "older";
    const fs::path file = Write(text);
    WindowSettings settings = WindowSettings::Load(file);
    settings.Width = 1000;
    ASSERT_TRUE(settings.Save(file));
    EXPECT_EQ(ReadText(_Folder / "window.json.corrupt"), "older");
    EXPECT_EQ(ReadText(_Folder / "window.json.corrupt.2"), text);
    EXPECT_EQ(WindowSettings::Load(file).Width, 1000);
    // The file on disk is now valid, so this second save replaces it without making another copy.
    ASSERT_TRUE(settings.Save(file));
    EXPECT_FALSE(fs::exists(_Folder / "window.json.corrupt.3")) << "only the unusable file is set aside";
  }
}

TEST_F(WindowSettingsTest, KeysThisBuildDoesNotKnowSurviveASave) {
  // The text starts with a UTF-8 byte order mark, which must neither count as an error nor make
  // the file unusable.
  const fs::path file = Write("\xEF\xBB\xBF" R"({"Width": 800, "Height": 600, "Monitor": {"Index": 2}, "VSync": false})");
  WindowSettings settings = WindowSettings::Load(file);
  EXPECT_FALSE(_Log.HasError(""));
  settings.Height = 700;
  ASSERT_TRUE(settings.Save(file));
  const nlohmann::json saved = nlohmann::json::parse(ReadText(file));
  EXPECT_EQ(saved["Monitor"], nlohmann::json({{"Index", 2}}));
  EXPECT_EQ(saved["VSync"], false);
  EXPECT_EQ(saved["Height"], 700);
  EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
}

}  // namespace
