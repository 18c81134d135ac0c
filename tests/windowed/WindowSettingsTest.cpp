#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "EngineBackends/WindowSettings.h"

using EngineBackends::WindowSettings;
namespace fs = std::filesystem;

namespace {

class WindowSettingsTest : public testing::Test {
 protected:
  WindowSettingsTest() {
    _Folder = fs::temp_directory_path() / "torvan-windowed" /
              testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(_Folder);
    fs::create_directories(_Folder);
  }
  ~WindowSettingsTest() override { fs::remove_all(_Folder); }

  fs::path Write(const std::string& text) {
    const fs::path file = _Folder / "window.json";
    std::ofstream(file) << text;
    return file;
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
  const WindowSettings saved{1600, 900, true, 0.25f};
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
  const Case cases[] = {
      {"{ not json", {}, "not a JSON object"},
      {"[1, 2]", {}, "not a JSON object"},
      {R"({"Width": 5, "Height": 99999, "Fullscreen": true})", {1280, WindowSettings::MaxSize, true, 1}, "Width 5"},
      {R"({"Fullscreen": "yes", "MasterVolume": 3})", {1280, 720, false, 1}, "Fullscreen is not a usable true/false"},
      {R"({"Width": 1e300, "MasterVolume": -0.5})", {1280, 720, false, 0}, "Width is not a usable number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    _Log.Clear();
    const fs::path file = Write(c.Text);
    EXPECT_EQ(WindowSettings::Load(file), c.Expected);
    EXPECT_EQ(_Log.Errors().size(), 1u);
    EXPECT_TRUE(_Log.HasError(c.Error));
    EXPECT_TRUE(_Log.HasError(file.string()));
  }
}

TEST_F(WindowSettingsTest, AFailedSaveSaysSoAndKeepsTheOldFile) {
  const fs::path file = Write(R"({"Width": 800, "Height": 600})");
  fs::create_directories(file.string() + ".tmp");  // the temp name is taken by a folder
  EXPECT_FALSE((WindowSettings{1024, 768, false, 1}).Save(file));
  EXPECT_TRUE(_Log.HasError("cannot write"));
  EXPECT_EQ(WindowSettings::Load(file).Width, 800);
}

}  // namespace
