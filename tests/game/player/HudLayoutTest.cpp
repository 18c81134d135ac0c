/*
 * Lays out the desktop display at two screen sizes and checks, from the resulting screen
 * rectangles, that its parts stay on screen, inside their frames and apart from one another.
 * Widgets are looked up by path. The smaller size has to come first, because its rectangles are
 * kept as the reference for the larger one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/UI/RectTransform.h"
#include "Engine/UI/UiEventSystem.h"
#include "HudFixture.h"

namespace {

using HudLayoutTest = TorvanTest::HudTest;

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool Overlap(const Engine::UiRect& a, const Engine::UiRect& b) {
  return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
}
// The 0.01 margin absorbs float rounding when an inner edge lies on the outer one.
bool Inside(const Engine::UiRect& inner, const Engine::UiRect& outer) {
  return inner.Min.x >= outer.Min.x - 0.01f && inner.Min.y >= outer.Min.y - 0.01f && inner.Max.x <= outer.Max.x + 0.01f &&
         inner.Max.y <= outer.Max.y + 0.01f;
}

TEST_F(HudLayoutTest, TheDesktopDisplayFitsTheScreenWithoutOverlapsAtBothSizes) {
  Torvan::CarController& car = SpawnCar("sports");
  Torvan::CarStateUI& ui = SpawnHud(&car);
  RunFrames(1);
  // Groups that sit side by side, and the readouts inside the tachometer that must stay apart.
  const std::vector<std::string> groups = {"Tacho", "Lamps", "Turbo", "Boost", "Damage"};
  const std::vector<std::string> readouts = {"Tacho/Speed", "Tacho/Unit", "Tacho/GearRing"};
  const std::vector<std::string> lamps = {"Lamps/Handbrake", "Lamps/ABS", "Lamps/TCS"};
  // Filled in the first pass of the screen loop and read in the second, in the order of the
  // groups.
  std::vector<Engine::UiRect> small;
  for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1920, 1080)}) {
    RuntimeRef().Ui().SetScreenSize(screen);
    const Engine::UiRect whole{{0, 0}, screen};
    // A missing widget fails the test but yields an empty rectangle, so the remaining checks still
    // run.
    auto rect = [&](const std::string& path) {
      auto* r = Widget<Engine::RectTransform>(ui, path);
      EXPECT_NE(r, nullptr) << path;
      return r ? r->ScreenRect() : Engine::UiRect{};
    };
    for (const auto& set : {groups, readouts, lamps}) {
      for (std::size_t i = 0; i < set.size(); ++i) {
        const Engine::UiRect a = rect(set[i]);
        EXPECT_TRUE(Inside(a, whole)) << set[i] << " at " << screen.x;
        EXPECT_GE(a.Size().x, 20.0f) << set[i];
        // Starts at i + 1, so each pair is compared once and no rectangle is compared with itself.
        for (std::size_t j = i + 1; j < set.size(); ++j) {
          EXPECT_FALSE(Overlap(a, rect(set[j]))) << set[i] << " and " << set[j] << " at " << screen.x;
        }
      }
    }
    for (const std::string& readout : readouts) EXPECT_TRUE(Inside(rect(readout), rect("Tacho"))) << readout;
    for (const auto& icon : ui.WheelImages()) {
      EXPECT_TRUE(Inside(icon->GetRect()->ScreenRect(), rect("Damage"))) << icon->GetSceneObject().Name;
    }
    EXPECT_TRUE(Inside(rect("Damage/Engine"), rect("Damage")));
    // The display keeps to the lower right, clear of the level's own overlay on the left.
    const Engine::UiRect damage = rect("Damage");
    EXPECT_GT(damage.Min.x, screen.x * 0.5f);
    if (screen.x == 1280) {
      for (const auto& name : groups) small.push_back(rect(name));
    } else {
      for (std::size_t i = 0; i < groups.size(); ++i) {
        const Engine::UiRect big = rect(groups[i]);
        // 1920 / 1280 and 1080 / 720 are both 1.5, so sizes and the gap to the right edge must
        // grow by that factor.
        EXPECT_NEAR(big.Size().x, small[i].Size().x * 1.5f, 0.01f) << groups[i] << ": proportions kept";
        EXPECT_NEAR(screen.x - big.Max.x, (1280 - small[i].Max.x) * 1.5f, 0.01f) << groups[i];
      }
    }
  }
}

}  // namespace
