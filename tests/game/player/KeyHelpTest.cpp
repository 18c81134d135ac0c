// The in-level key help and the gear hint name the keys in force, the player's own included.

#include <string>

#include <gtest/gtest.h>

#include "Engine/Input/ActiveBindings.h"
#include "Engine/Input/Input.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "Engine/UI/Graphic.h"
#include "SceneFixture.h"
#include "engine/Input/InputTestSupport.h"
#include "menu/CarSelector.h"
#include "player/GameController.h"
#include "player/GearHint.h"
#include "player/KeyNames.h"

namespace {

/// Free drive of the repository's content in the car chosen in the menu (put back to the first
/// afterwards: the choice lives as long as the program).
class KeyHelpTest : public TorvanTest::SceneTest {
 protected:
  ~KeyHelpTest() override { Torvan::CarSelector::carIndex = 0; }
  // The car index is set before the scene loads because it outlives the runtime that the restart
  // replaces. The key source has to be added after that restart, to the new runtime's input. A
  // failed load ends only this helper, so the calling test carries on.
  void Open(int car) {
    Torvan::CarSelector::carIndex = car;
    RestartOnRepositoryContent();
    ASSERT_TRUE(RuntimeRef().LoadScene("freedrive"));
    RuntimeRef().GetInput().AddSource(_Keys);
    RunFrames(1);
  }
  // A press and its release need two calls, since each call installs one step and runs one frame.
  // The step keeps the pointer and not the text, so pass a string literal.
  void Hold(const char* button, bool down) {
    _Keys.Step = [button, down](Engine::Input& in) { in.SetButton(button, down); };
    RunFrames(1);
  }
  // Null when there is no game controller, no first player, or no hint among that player's
  // children, so check it before use.
  Torvan::GearHint* Hint() const {
    const auto* game = Torvan::GameController::Instance();
    return game && game->Player1() ? game->Player1()->GetSceneObject().GetComponentInChildren<Torvan::GearHint>() : nullptr;
  }

  TorvanTest::ScriptedSource _Keys;
};

TEST_F(KeyHelpTest, FormatsNameTheBoundKeysAndLeaveAnUnknownNameInItsBraces) {
  RestartOnRepositoryContent();
  const Engine::ActiveBindings& bindings = RuntimeRef().Bindings();
  const struct {
    const char* Format;
    const char* Expected;
    const char* Unknown;
  } cases[] = {
      {"{Vertical} / {-Vertical}: drive", "Up or W / Down or S: drive", ""},
      {"{NextGear}: up   F2: rebuild", "E: up   F2: rebuild", ""},
      {"{Warp}: nothing, {Boost}", "{Warp}: nothing, LeftShift", "Warp"},
      {"an open { brace", "an open { brace", ""},
      {"{-NextGear}", "none", ""},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a name reported by one format cannot pass for the next one's.
    std::string unknown;
    EXPECT_EQ(Torvan::WithKeys(bindings, c.Format, unknown), c.Expected) << c.Format;
    EXPECT_EQ(unknown, c.Unknown) << c.Format;
  }
}

TEST_F(KeyHelpTest, TheEscapeHelpFollowsARebindingInTheSameRun) {
  Open(0);
  Engine::SceneObject* canvas = GetScene().Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  Engine::Transform* help = canvas->GetTransform().Find("Help");
  ASSERT_NE(help, nullptr);
  help->GetSceneObject().SetActive(true);
  RunFrames(1);
  const auto* text = help->GetSceneObject().GetComponent<Engine::Text>();
  EXPECT_NE(text->Text.find("E / Q: gear up / down"), std::string::npos) << text->Text;
  // Only NextGear changes, so "E / Q" becomes "K / Q" one frame later while the help stays open.
  ASSERT_TRUE(RuntimeRef().Bindings().SetKeys("NextGear", {"K"}));
  RunFrames(1);
  EXPECT_NE(text->Text.find("K / Q: gear up / down"), std::string::npos) << text->Text;
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(KeyHelpTest, AStandingPickupInNeutralUnderThrottleIsToldHowToPutAGearIn) {
  Open(2);  // the pickup: a hand-shifted box
  Torvan::GearHint* hint = Hint();
  ASSERT_NE(hint, nullptr);
  const auto* text = hint->GetSceneObject().GetComponent<Engine::Text>();
  RuntimeRef().GetInput().SetAxis("Vertical", 1);
  // The two runs bracket the delay: no hint after 0.5 s of throttle, but shown by 1.5 s.
  RunSeconds(0.5f);
  EXPECT_FALSE(hint->Shown()) << "not at the first touch of the throttle";
  RunSeconds(1);
  ASSERT_TRUE(hint->Shown());
  EXPECT_TRUE(text->Enabled());
  EXPECT_EQ(text->Text, "Hand-shifted gearbox: E puts first gear in, Q reverse");
  Hold("NextGear", true);
  Hold("NextGear", false);
  RunSeconds(0.5f);
  EXPECT_FALSE(hint->Shown()) << "first gear is in";
  EXPECT_FALSE(text->Enabled());
}

TEST_F(KeyHelpTest, AnAutomaticCarNeverShowsTheGearHint) {
  Open(0);  // the sports car
  RuntimeRef().GetInput().SetAxis("Vertical", 1);
  // Longer than the 1.5 s by which the pickup's hint is up, so a hidden hint here is not merely a
  // late one.
  RunSeconds(2);
  ASSERT_NE(Hint(), nullptr);
  EXPECT_FALSE(Hint()->Shown());
}

}  // namespace
