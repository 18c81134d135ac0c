// `torvan play` as a program: the windowed smoke test on the test track, and no display.

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Png.h"
#include "Requires.h"
#include "TestFolder.h"

using TorvanWindowedTest::Image;
namespace fs = std::filesystem;

namespace {

class PlayTest : public testing::Test {
 protected:
  PlayTest() {
    _Folder = TorvanWindowedTest::FreshTestFolder();
  }
  ~PlayTest() override {
    std::error_code ec;
    fs::remove_all(_Folder, ec);
  }

  // The exit code of a shell command whose output goes to `log`.
  int Shell(const std::string& command) {
    const std::string full = fmt::format("cd '{}' && {} > '{}' 2>&1", _Folder.string(), command, (_Folder / "log").string());
    const int status = std::system(full.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What the last shell command printed; the folder is gone once the test ends.
  std::string Log() const {
    std::ifstream in(_Folder / "log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string Play(const std::string& arguments) const {
    return fmt::format("TORVAN_CONFIG_DIR='{}' '{}' --content '{}/content' play {}", (_Folder / "config").string(),
                       TORVAN_EXECUTABLE, TORVAN_SOURCE_DIR, arguments);
  }

  fs::path _Folder;
};

TEST_F(PlayTest, WithoutADisplayItSaysSoAndExitsWithThree) {
  EXPECT_EQ(Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + Play("--frames 1")), 3);
}

// Three seconds of full throttle on the test track; the two screenshots must show a scene
// (not a blank or single-colour frame) and the car having moved between them.
TEST_F(PlayTest, SmokeTestDrivesOnTheTestTrackUnderXvfb) {
  TORVAN_REQUIRE(Shell("command -v xvfb-run") == 0, "xvfb-run is not installed (scripts/setup installs it)");
  const std::string play = Play(fmt::format(
      "--scene testtrack --frames 180 --frame-dt 0.0166667 --input '{}/full_throttle.json' "
      "--screenshot-after 30 --screenshot early.png --screenshot-after 180 --screenshot late.png",
      TORVAN_WINDOWED_DATA));
  const int code = Shell("xvfb-run -a -s '-screen 0 1280x720x24' env LIBGL_ALWAYS_SOFTWARE=1 " + play);
  ASSERT_EQ(code, 0) << Log();
  const Image early = Image::Load(_Folder / "early.png");
  const Image late = Image::Load(_Folder / "late.png");
  ASSERT_EQ(early.Width, 1280);
  ASSERT_EQ(early.Height, 720);
  EXPECT_GT(early.LuminanceDeviation(), 10.0);
  EXPECT_GT(late.LuminanceDeviation(), 10.0);
  EXPECT_GT(early.ChangedShare(late, 24), 0.002);
  EXPECT_TRUE(fs::exists(_Folder / "config" / "window.json"));
}

// Standard deviation of the luminance inside a rectangle: a drawn widget is not flat.
double RegionDeviation(const Image& image, int x0, int y0, int x1, int y1) {
  double sum = 0, squares = 0;
  int count = 0;
  for (int y = y0; y < y1; y += 2) {
    for (int x = x0; x < x1; x += 2) {
      const glm::vec3 c = image.At(x, y);
      const double l = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
      sum += l;
      squares += l * l;
      ++count;
    }
  }
  const double mean = sum / count;
  return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

// The free-drive level on a phone: the HUD and the touch panel are drawn, and a finger held on
// the accelerator button (the mouse acting as one) drives the car forward.
TEST_F(PlayTest, OnMobileATouchOnTheAcceleratorDrivesAndTheHudShows) {
  TORVAN_REQUIRE(Shell("command -v xvfb-run") == 0, "xvfb-run is not installed (scripts/setup installs it)");
  const std::string play = Play(fmt::format(
      "--mobile --scene freedrive --frames 150 --frame-dt 0.0166667 --input '{}/touch_throttle.json' "
      "--screenshot-after 20 --screenshot early.png --screenshot-after 150 --screenshot late.png",
      TORVAN_WINDOWED_DATA));
  const int code = Shell("xvfb-run -a -s '-screen 0 1280x720x24' env LIBGL_ALWAYS_SOFTWARE=1 " + play);
  ASSERT_EQ(code, 0) << Log();
  const Image early = Image::Load(_Folder / "early.png");
  const Image late = Image::Load(_Folder / "late.png");
  ASSERT_EQ(late.Width, 1280);
  EXPECT_GT(RegionDeviation(late, 1020, 460, 1260, 700), 10.0) << "the tachometer";
  EXPECT_GT(RegionDeviation(late, 1080, 60, 1260, 420), 10.0) << "the touch panel's pedals";
  EXPECT_GT(early.ChangedShare(late, 24), 0.002) << "the car moved";
}

}  // namespace
