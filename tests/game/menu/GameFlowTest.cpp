// The whole game as a player meets it, on the repository's content: the menu, a car chosen, a
// level played and restarted, the advert on the third start, slow motion left behind.

#include <string>

#include <gtest/gtest.h>

#include "Engine/Platform/AdCard.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Platform/LocalAds.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "SceneFixture.h"
#include "engine/Input/InputTestSupport.h"
#include "game/level/AdsFixture.h"
#include "level/VantorAds.h"
#include "menu/CarSelector.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace {

class GameFlowTest : public TorvanTest::SceneTest {
 protected:
  GameFlowTest() { Torvan::CarSelector::carIndex = 0; }
  ~GameFlowTest() override { Torvan::CarSelector::carIndex = 0; }

  void Press(const char* button) {
    _Keys.Step = [button](Engine::Input& in) { in.SetButton(button, true); };
    RunFrames(1);
    _Keys.Step = [button](Engine::Input& in) { in.SetButton(button, false); };
    RunFrames(1);
  }
  /// Escape: the level's panel with the keys and the end-of-run buttons shows (or hides).
  void Escape() {
    _Keys.Step = [](Engine::Input& in) { in.SetKey(Engine::Key::Escape, true); };
    RunFrames(1);
    _Keys.Step = [](Engine::Input& in) { in.SetKey(Engine::Key::Escape, false); };
    RunFrames(1);
  }
  /// Clicks the button at `path` inside the next frame, as the UI does, then runs one more.
  void Click(const std::string& path) {
    Engine::SceneObject* target = GetScene().Find(path);
    ASSERT_NE(target, nullptr) << path;
    Engine::Button* button = target->GetComponent<Engine::Button>();
    ASSERT_NE(button, nullptr) << path;
    GetScene().CreateObject("Click").AddComponent<TorvanTest::InFrame>()->Action = [button] { button->OnClick.Invoke(); };
    RunFrames(2);
  }
  std::string PlayerVehicle() {
    const auto* game = GetScene().FindObjectOfType<Torvan::GameController>();
    return game && game->PlayerCar1() ? game->PlayerCar1()->VehicleName : std::string();
  }

  TorvanTest::ScriptedSource _Keys;
};

TEST_F(GameFlowTest, MenuCarLevelRestartsAndTheAdvertOnTheThirdStart) {
  RestartOnRepositoryContent();
  ASSERT_TRUE(_Runtime->LoadScene("menu"));
  _Runtime->GetInput().AddSource(_Keys);
  RunSeconds(1);  // the advertising service starts and loads its first card
  auto* local = dynamic_cast<Engine::LocalAds*>(&RuntimeRef().Ads().Provider());
  ASSERT_NE(local, nullptr) << "the shipped settings name the local provider";
  EXPECT_TRUE(local->IsLoaded("Interstitial_Android"));

  Press("MenuRight");
  Press("MenuRight");  // the third car
  Press("MenuDown");   // the night drive
  Press("Submit");
  RunFrames(1);
  ASSERT_EQ(RuntimeRef().ActiveSceneName(), "nightdrive");
  EXPECT_EQ(PlayerVehicle(), "Pickup");
  EXPECT_EQ(Torvan::VantorAds::reklamSayisi(), 1);

  Click("LevelControls/SlowMotion");
  EXPECT_FLOAT_EQ(RuntimeRef().GetTime().TimeScale, 0.7f);
  Escape();
  Click("Canvas/Help/Restart");
  EXPECT_FLOAT_EQ(RuntimeRef().GetTime().TimeScale, 1.0f) << "slow motion stays behind";
  EXPECT_EQ(PlayerVehicle(), "Pickup") << "the choice lasts the run";
  Escape();
  Click("Canvas/Help/Restart");
  EXPECT_EQ(Torvan::VantorAds::reklamSayisi(), 3);
  const auto* gate = GetScene().FindObjectOfType<Torvan::VantorAds>();
  ASSERT_NE(gate, nullptr);
  EXPECT_TRUE(gate->restartBtnAds->ActiveSelf()) << "the third start offers the advert buttons";
  EXPECT_FALSE(gate->restartBtn->ActiveSelf());

  Escape();
  Click("Canvas/Help/RestartAds");
  EXPECT_EQ(RuntimeRef().ActiveSceneName(), "nightdrive");
  EXPECT_EQ(Torvan::VantorAds::reklamSayisi(), 1) << "the count starts again";
  Engine::AdCard* card = local->ShownCard();
  ASSERT_NE(card, nullptr) << "the card shows over the reloaded level";
  const float gameTime = RuntimeRef().GetTime().GameTime;
  RunSeconds(3.1f);
  EXPECT_FLOAT_EQ(RuntimeRef().GetTime().TimeScale, 0.0f) << "the level stands still under the card";
  EXPECT_FLOAT_EQ(RuntimeRef().GetTime().GameTime, gameTime);
  card->CloseButton->OnClick.Invoke();
  RunFrames(1);
  EXPECT_EQ(local->ShownCard(), nullptr);
  EXPECT_FLOAT_EQ(RuntimeRef().GetTime().TimeScale, 1.0f) << "closed, the level runs at its own speed";
}

}  // namespace
