/*
 * Slides a touch panel between its closed and open heights and checks its position, its two toggle
 * buttons and whether the button on it can be reached. The fixture builds the panel on a mobile
 * runtime; the tests then tap or call Open and Close and run frames, as the panel moves a limited
 * distance in each.
 */
#include <limits>

#include <gtest/gtest.h>

#include "MobileFixture.h"
#include "player/MobileButtonsPanel.h"

namespace {

using Torvan::MobileButtonsPanel;

/// A 400 x 300 panel along the bottom edge with one secondary button in its lower-left corner;
/// its open and close buttons sit beside it, on the same spot.
class MobileButtonsPanelTest : public TorvanTest::MobileSceneTest {
 protected:
  // Centres of the buttons, for tapping. Toggle lies to the right of the 400 wide panel, so it
  // stays reachable whether the panel is up or down.
  static constexpr glm::vec2 Toggle{550, 50};
  static constexpr glm::vec2 Secondary{50, 50};

  MobileButtonsPanelTest() {
    RestartAs(true);
    Engine::SceneObject& canvas = AddCanvas();
    _Canvas = &canvas;
    _Panel = &AddWidget<MobileButtonsPanel>(canvas, "Panel", {0, 0}, {400, 300});
    // The panel is 300 high, so at -300 it lies wholly below the screen edge.
    _Panel->CloseY = -300;
    _Panel->OpenY = 0;
    _Panel->OpenButton = &AddWidget<Engine::Button>(canvas, "Open", Toggle - 50.0f, {100, 100});
    _Panel->CloseButton = &AddWidget<Engine::Button>(canvas, "Close", Toggle - 50.0f, {100, 100});
    auto& secondary = AddWidget<Engine::Button>(_Panel->GetSceneObject(), "Lights", {0, 0}, {100, 100});
    secondary.OnClick.Add([this] { ++_Clicks; });
  }

  // RectTR() is used unchecked, so run a frame before calling this.
  float Height() const { return _Panel->RectTR()->AnchoredPosition.y; }
  bool OpenShown() const { return _Panel->OpenButton->GetSceneObject().ActiveSelf(); }
  bool CloseShown() const { return _Panel->CloseButton->GetSceneObject().ActiveSelf(); }

  Engine::SceneObject* _Canvas = nullptr;
  MobileButtonsPanel* _Panel = nullptr;
  int _Clicks = 0;
};

TEST_F(MobileButtonsPanelTest, StartsClosedAndSlidesToTheStartingTargetUnlessClosedFirst) {
  RunFrames(1);
  ASSERT_NE(_Panel->RectTR(), nullptr);
  // The panel moves 1000 units a second; a 0.02 s frame would take it from -300 to -280.
  const float step = 1000 * RuntimeRef().GetTime().FixedDeltaTime;
  EXPECT_FLOAT_EQ(Height(), -300 + step) << "put at CloseY, then one frame towards TargetY 0";
  EXPECT_TRUE(OpenShown());
  EXPECT_FALSE(CloseShown());
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(Height(), 0) << "and no further";
}

TEST_F(MobileButtonsPanelTest, OpenAndCloseSlideAtTheSpeedAndOnlyAnOpenPanelIsReachable) {
  RunFrames(1);
  _Panel->Close();
  // Only one frame of opening has to be undone, so 0.1 s is ample.
  RunSeconds(0.1f);
  EXPECT_FLOAT_EQ(Height(), -300);
  TapAt(Secondary);
  EXPECT_EQ(_Clicks, 0) << "below the screen edge";

  // The release in the tap's second frame makes the click. Open and close share the spot, so the
  // same point hits whichever is shown.
  TapAt(Toggle);
  EXPECT_FALSE(OpenShown());
  EXPECT_TRUE(CloseShown());
  EXPECT_FLOAT_EQ(_Panel->TargetY(), 0);
  const float dt = RuntimeRef().GetTime().FixedDeltaTime;
  EXPECT_NEAR(Height(), -300 + 1000 * dt, 1e-3f) << "one frame of sliding since the click";
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(Height(), 0);
  TapAt(Secondary);
  EXPECT_EQ(_Clicks, 1);

  TapAt(Toggle);
  EXPECT_TRUE(OpenShown());
  EXPECT_FALSE(CloseShown());
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(Height(), -300);
}

TEST_F(MobileButtonsPanelTest, APanelWithoutItsButtonsOrRectangleIsSkippedWithoutACrash) {
  _Panel->OpenButton = nullptr;
  _Panel->CloseButton = nullptr;
  auto* bare = GetScene().CreateObject("Bare").AddComponent<MobileButtonsPanel>();
  auto& broken = AddWidget<MobileButtonsPanel>(*_Canvas, "Broken", {0, 200}, {100, 100});
  broken.CloseY = std::numeric_limits<float>::quiet_NaN();
  RunFrames(1);
  _Panel->Open();
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(Height(), 0);
  EXPECT_FALSE(bare->Enabled());
  bare->Open();
  broken.Open();
  RunFrames(1);
  EXPECT_EQ(broken.GetComponent<Engine::RectTransform>()->AnchoredPosition.y, 200) << "it never moves";
  EXPECT_TRUE(_Log.HasError("MobileButtonsPanel on \"Bare\": no RectTransform"));
  EXPECT_TRUE(_Log.HasError("MobileButtonsPanel on \"Broken\": CloseY nan"));
  // The panel that merely lacks its buttons logs nothing; the two errors belong to Bare and
  // Broken.
  EXPECT_EQ(_Log.Errors().size(), 2u);
}

}  // namespace
