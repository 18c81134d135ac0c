#pragma once
// A small game for the advert flow: a "menu" scene that starts the advertising service and a
// "level" scene whose end-of-run screen carries the advert gate, on scratch content.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/UI/Button.h"
#include "SceneFixture.h"
#include "level/VantorAds.h"

namespace TorvanTest {

/// Runs its action once in its first update: clicks arrive inside a frame, as the UI's do.
class InFrame : public Engine::Component {
 public:
  std::function<void()> Action;
  void OnUpdate() override {
    if (auto action = std::exchange(Action, {})) action();
    GetScene().Destroy(GetSceneObject());
  }
};

class AdsFlowTest : public SceneTest {
 protected:
  /// Writes the game with the advertising provider `provider` ("Local" or "Unavailable") and the
  /// Android game identifier `gameId` in the settings, then restarts on it.
  void WriteGame(const std::string& provider, const std::string& gameId = "game-android", bool iPhone = false) {
    WriteContent("Settings", R"({"type": "Settings", "AdsSettings": "settings/AdsSettings"})");
    WriteContent("settings/AdsSettings", R"({"type": "AdsSettings", "Provider": ")" + provider +
                                             R"(", "AndroidGameId": ")" + gameId + R"(", "IOSGameId": "game-ios"})");
    std::ifstream card(ContentRoot() / "templates/ui/ad_card.json");
    std::stringstream text;
    text << card.rdbuf();
    WriteContent("templates/ui/ad_card", text.str());
    WriteContent("scenes", R"({"scenes": ["scenes/menu", "scenes/level"]})");
    WriteContent("scenes/menu", R"({"type": "Scene", "objects": [{"name": "Ads", "components": [
        {"type": "AdsInitializer", "interstitialAd": "/Ads"}, {"type": "InterstitialAd"}]}]})");
    WriteContent("scenes/level", R"({"type": "Scene", "objects": [{"name": "EndScreen", "components": [
        {"type": "VantorAds", "adloader": "/EndScreen", "restartBtn": "/EndScreen/Restart", "menuBtn": "/EndScreen/Menu",
         "restartBtnAds": "/EndScreen/RestartAds", "menuBtnAds": "/EndScreen/MenuAds"}, {"type": "InterstitialAd"}],
      "children": [{"name": "Restart", "components": [{"type": "Button"}]}, {"name": "Menu", "components": [{"type": "Button"}]},
                   {"name": "RestartAds", "components": [{"type": "Button"}]}, {"name": "MenuAds", "components": [{"type": "Button"}]}]}]})");
    Engine::RuntimeSettings settings;
    settings.ContentRoot = _Content;
    settings.PreferencesFile = _Content / "preferences.json";
    settings.IPhonePlayer = iPhone;
    _Runtime.reset();
    _Runtime = std::make_unique<Engine::Runtime>(settings);
  }

  /// Loads `scene` and runs its first frame.
  void Enter(const char* scene) {
    ASSERT_TRUE(RuntimeRef().LoadScene(scene));
    RunFrames(1);
  }

  Torvan::VantorAds& Gate() {
    auto* gate = GetScene().FindObjectOfType<Torvan::VantorAds>();
    EXPECT_NE(gate, nullptr);
    return *gate;
  }

  /// Whether the level now offers the advert buttons (and not the plain ones).
  bool OffersAdverts() {
    Torvan::VantorAds& gate = Gate();
    const bool adverts = gate.restartBtnAds->ActiveSelf();
    EXPECT_EQ(gate.menuBtnAds->ActiveSelf(), adverts);
    EXPECT_NE(gate.restartBtn->ActiveSelf(), adverts);
    EXPECT_NE(gate.menuBtn->ActiveSelf(), adverts);
    return adverts;
  }

  /// Clicks the Button of `target` in the next frame.
  void Click(Engine::SceneObject& target) {
    Engine::Button* button = target.GetComponent<Engine::Button>();
    ASSERT_NE(button, nullptr);
    GetScene().CreateObject("Click").AddComponent<InFrame>()->Action = [button] { button->OnClick.Invoke(); };
    RunFrames(1);
  }

  std::size_t InfosContaining(const std::string& text) const {
    std::size_t count = 0;
    for (const std::string& line : _Log.Infos()) count += line.find(text) != std::string::npos;
    return count;
  }
};

}  // namespace TorvanTest
