// The frame loop's own keys and screenshots, with key presses queued as SDL events.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "EngineBackends/GlWindow.h"
#include "EngineBackends/PlayLoop.h"
#include "Png.h"
#include "Requires.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Queues key presses first and then runs the loop for a set number of frames. Results are read
// from the runtime's time, the files in a scratch folder and the captured log.
class PlayLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    TORVAN_REQUIRE(EngineBackends::HasDisplay(), "no display to open a window on");
    std::string why;
    const bool opened = _Window.Open("loop test", {320, 240, false, 1}, why);
    TORVAN_REQUIRE(opened, why);
    _Folder = TorvanWindowedTest::FreshTestFolder();
    Engine::RuntimeSettings settings;
    settings.ContentRoot = _Folder;
    settings.PreferencesFile = _Folder / "preferences.json";
    _Runtime = std::make_unique<Engine::Runtime>(settings);
    // A fixed 0.1 s per frame, so step counts do not depend on the machine's speed.
    _Options.FrameDt = 0.1f;
    _Options.SettingsFile = _Folder / "window.json";
  }
  // GoogleTest calls this even after SetUp skipped, when _Runtime may be null and _Folder empty.
  // The error_code overload reports a failed removal without throwing.
  void TearDown() override {
    _Runtime.reset();
    std::error_code ec;
    fs::remove_all(_Folder, ec);
  }

  // SDL copies the event into its queue, where it waits until the loop polls, so presses are
  // queued before Run. Only the key symbol is filled in, not the scancode.
  static void Press(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }

  int Run() {
    // F12 writes into the working folder.
    const fs::path before = fs::current_path();
    fs::current_path(_Folder);
    const int result = _Loop.Run(*_Runtime, _Window, _Options, {});
    // The working folder belongs to the whole process, so it is put back for whatever runs next.
    fs::current_path(before);
    return result;
  }

  EngineBackends::GlWindow _Window;
  EngineBackends::PlayLoop _Loop;
  EngineBackends::PlayOptions _Options;
  fs::path _Folder;
  std::unique_ptr<Engine::Runtime> _Runtime;
  Engine::LogCapture _Log;
};

TEST_F(PlayLoopTest, PPausesPeriodStepsOnceAndTheGamesTimeScaleComesBack) {
  _Runtime->SetTimeScale(0.5f);
  Press(SDLK_p);
  // Must follow P, as the period key does nothing while the game is running.
  Press(SDLK_PERIOD);
  Press(SDLK_F12);
  // Without the pause, three frames of 0.1 s at scale 0.5 would run 7 fixed steps of 0.02 s.
  _Options.Frames = 3;
  _Options.Screenshots = {{2, _Folder / "second.png"}};
  EXPECT_EQ(Run(), 0);
  const Engine::Time& time = _Runtime->GetTime();
  EXPECT_EQ(time.FrameCount, 3u);
  EXPECT_EQ(time.FixedStepCount, 1u);  // the single step; paused frames run none
  EXPECT_FLOAT_EQ(time.GameTime, 0.0f);
  EXPECT_FLOAT_EQ(time.TimeScale, 0.5f);  // the loop ended paused and gave the scale back
  EXPECT_EQ(TorvanWindowedTest::Image::Load(_Folder / "torvan-1.png").Width, 320);
  EXPECT_EQ(TorvanWindowedTest::Image::Load(_Folder / "second.png").Height, 240);
  EXPECT_TRUE(fs::exists(_Folder / "window.json"));
}

TEST_F(PlayLoopTest, PeriodDoesNothingWhileRunningAndEscapeIsLeftToTheGame) {
  Press(SDLK_PERIOD);
  Press(SDLK_ESCAPE);
  _Options.Frames = 2;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(_Runtime->GetTime().FrameCount, 2u);  // escape did not end the loop
  EXPECT_EQ(_Runtime->GetTime().FixedStepCount, 10u);  // 0.2 s of 0.02 s steps, none extra
}

TEST_F(PlayLoopTest, AScreenshotThatCannotBeWrittenFailsTheRunButNotTheFrames) {
  // A plain file stands where the screenshot's path needs a folder. The temporary stream closes at
  // the end of this statement, so the file is there before the run.
  std::ofstream(_Folder / "file") << "in the way";
  _Options.Frames = 2;
  _Options.Screenshots = {{1, _Folder / "file" / "shot.png"}};
  EXPECT_EQ(Run(), 1);
  // The screenshot fails after frame 1, and frame 2 must still run.
  EXPECT_EQ(_Runtime->GetTime().FrameCount, 2u);
  EXPECT_TRUE(_Log.HasError("cannot write the screenshot"));
}

}  // namespace
