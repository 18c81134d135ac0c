/*
 * Drives the touch panel with simulated fingers and checks it at three levels: the state of the
 * single buttons, the values UserInput derives from them, and the game flow of switching,
 * repairing and restarting. MobileUI is read through static functions that go by its current
 * instance, so the tests also cover having no panel, a hidden one, and one replaced along with its
 * player object. The first fixture builds its panel in code; the second loads it from a player
 * template written to the content folder.
 */
#include <optional>

#include <gtest/gtest.h>

#include "MobileFixture.h"
#include "player/CustomButton.h"
#include "player/MobileUI.h"
#include "player/UserInput.h"

namespace {

using Torvan::CustomButton;
using Torvan::MobileUI;

/// A panel holding the six held buttons in a row along the bottom edge, 100 units each, 200
/// apart; the rest of the screen is empty.
class MobileUITest : public TorvanTest::MobileSceneTest {
 protected:
  // Well above the button row, which ends at a height of 100.
  static constexpr glm::vec2 Empty{1000, 500};
  // Slot 2, the accelerator, has its centre at (450, 50) and covers 400 to 500 across.
  static glm::vec2 Centre(int slot) { return {slot * 200.0f + 50, 50}; }
  enum Slot { LeftSlot, RightSlot, AcceleratorSlot, BrakeSlot, BoostSlot, HandBrakeSlot };

  MobileUI& AddPanel() {
    Engine::SceneObject& canvas = AddCanvas();
    MobileUI& ui = *canvas.AddComponent<MobileUI>();
    // The order must match Slot, because the loop places each button by its index here and the
    // tests find it again through Centre.
    Engine::Handle<CustomButton>* held[] = {&ui.LeftButton,  &ui.RightButton, &ui.AccelerometrButton,
                                           &ui.BrakeButton, &ui.BoostButton, &ui.HandBrakeButton};
    for (int slot = 0; slot < 6; ++slot) {
      *held[slot] = &AddWidget<CustomButton>(canvas, "Held" + std::to_string(slot), Centre(slot) - 50.0f, {100, 100});
    }
    return ui;
  }
};

struct PanelState {
  bool Left, Accelerator, Boost;
};

PanelState Read() {
  return {MobileUI::LeftButtonPressed(), MobileUI::AccelerometrButtonPressed(), MobileUI::BoostButtonPressed()};
}

TEST_F(MobileUITest, HeldButtonsCountWhilePressedAndBoostOnlyWhileAFingerIsOverIt) {
  RestartAs(true);
  MobileUI& ui = AddPanel();
  RunFrames(1);
  // The steps build on each other, since a finger stays where the last step left it; they cannot
  // be reordered or run singly. Finger 1 lands on left and slides to boost: left still counts as
  // pressed, because a held button keeps its press until the finger lifts, while boost follows
  // whichever finger is over it.
  const struct {
    const char* What;
    int Finger;
    std::optional<glm::vec2> To;  ///< none: the finger is lifted
    bool Pressed, Inside;         ///< of the accelerator
    PanelState Panel;
  } steps[] = {
      {"finger down on the accelerator", 0, Centre(AcceleratorSlot), true, true, {false, true, false}},
      {"slid off: still pressed", 0, Empty, true, false, {false, true, false}},
      {"slid back on", 0, Centre(AcceleratorSlot), true, true, {false, true, false}},
      {"a second finger on left", 1, Centre(LeftSlot), true, true, {true, true, false}},
      {"accelerator finger lifted", 0, std::nullopt, false, false, {true, false, false}},
      {"left finger slides onto boost", 1, Centre(BoostSlot), false, false, {true, false, true}},
      {"and off it: boost ends at once", 1, Empty, false, false, {true, false, false}},
      {"lifted", 1, std::nullopt, false, false, {false, false, false}},
      {"a finger that lands on boost", 2, Centre(BoostSlot), false, false, {false, false, true}},
      {"a second one on boost too", 3, Centre(BoostSlot), false, false, {false, false, true}},
      {"one of them lifted: the other still boosts", 2, std::nullopt, false, false, {false, false, true}},
  };
  for (const auto& s : steps) {
    if (s.To) {
      Touch(s.Finger, *s.To);
    } else {
      Lift(s.Finger);
    }
    EXPECT_EQ(ui.AccelerometrButton->Pressed(), s.Pressed) << s.What;
    EXPECT_EQ(ui.AccelerometrButton->IsPointerInside(), s.Inside) << s.What;
    const PanelState state = Read();
    EXPECT_EQ(state.Left, s.Panel.Left) << s.What;
    EXPECT_EQ(state.Accelerator, s.Panel.Accelerator) << s.What;
    EXPECT_EQ(state.Boost, s.Panel.Boost) << s.What;
  }
}

TEST_F(MobileUITest, WithoutAPanelEveryButtonReadsReleased) {
  RestartAs(true);
  RunFrames(1);
  // Stops the test if a panel exists, since released buttons would then prove nothing about its
  // absence.
  ASSERT_EQ(MobileUI::Instance(), nullptr);
  EXPECT_FALSE(MobileUI::LeftButtonPressed() || MobileUI::RightButtonPressed() ||
               MobileUI::AccelerometrButtonPressed() || MobileUI::BrakeButtonPressed() ||
               MobileUI::BoostButtonPressed() || MobileUI::HandBrakeButtonPressed());
}

TEST_F(MobileUITest, TheTouchPanelHidesItselfOnDesktopAndStaysTheInstance) {
  for (const bool mobile : {false, true}) {
    RestartAs(mobile);
    MobileUI& ui = AddPanel();
    RunFrames(1);
    EXPECT_EQ(ui.GetSceneObject().ActiveSelf(), mobile);
    EXPECT_EQ(MobileUI::Instance(), &ui);
    // The same touch is sent in both runs; on desktop the panel's object is inactive, so the
    // button must not react.
    Touch(0, Centre(AcceleratorSlot));
    EXPECT_EQ(MobileUI::AccelerometrButtonPressed(), mobile) << "a hidden panel takes no touches";
  }
}

TEST_F(MobileUITest, TheInputDrivesFromTheHeldButtons) {
  RestartAs(true);
  AddGround();
  Torvan::CarController& car = PlaceCar("a", "Car", {0, 0, 0});
  AddPanel();
  auto& input = *GetScene().CreateObject("Input").AddComponent<Torvan::UserInput>();
  input.Initialize(&car);
  RunFrames(1);
  // One row for each slot, each expecting a single input to change: left steers to -1, right to 1.
  const struct {
    Slot Held;
    float Acceleration, BrakeReverse, Target;
    bool HandBrake, Boost;
  } cases[] = {
      {AcceleratorSlot, 1, 0, 0, false, false}, {BrakeSlot, 0, 1, 0, false, false},
      {LeftSlot, 0, 0, -1, false, false},       {RightSlot, 0, 0, 1, false, false},
      {HandBrakeSlot, 0, 0, 0, true, false},    {BoostSlot, 0, 0, 0, false, true},
  };
  for (const auto& c : cases) {
    Touch(0, Centre(c.Held));
    EXPECT_EQ(input.Acceleration(), c.Acceleration) << c.Held;
    EXPECT_EQ(input.BrakeReverse(), c.BrakeReverse) << c.Held;
    EXPECT_EQ(input.TargetHorizontal(), c.Target) << c.Held;
    EXPECT_EQ(input.HandBrake(), c.HandBrake) << c.Held;
    EXPECT_EQ(input.Boost(), c.Boost) << c.Held;
    EXPECT_FALSE(input.ManualCameraRotation()) << "a touch on a button never drags the view";
    // The finger has to lift before the next case. Moving it while down would be a slide, and the
    // earlier button would stay pressed.
    Lift(0);
    EXPECT_EQ(input.Acceleration(), 0.0f);
  }
}

/// A mobile player whose panel has only the three game-flow buttons, on a level of two cars.
class MobileGameFlowTest : public TorvanTest::MobileSceneTest {
 protected:
  // Centres of the 100 wide buttons that the template places at 0, 200 and 400.
  static constexpr glm::vec2 NextCar{50, 50}, Repair{250, 50}, RestartLevel{450, 50};

  MobileGameFlowTest() {
    // The paths must match the object names, including those passed to Button, or the panel's
    // fields find no target.
    WriteContent("player/mobile", R"({"type": "Template", "root": {"name": "Player", "components": [
        {"type": "PlayerController", "InitializeObjects": ["/Player/Input"]}],
      "children": [
        {"name": "Input", "components": [{"type": "UserInput"}]},
        {"name": "Touch", "components": [{"type": "Canvas"}, {"type": "MobileUI",
           "SelectNextCarButton": "/Player/Touch/Next", "RepairButton": "/Player/Touch/Repair",
           "RestartSceneButton": "/Player/Touch/Restart"}],
         "children": [)" + Button("Next", 0) + "," + Button("Repair", 200) + "," + Button("Restart", 400) + "]}]}}");
    WriteContent("scenes", R"({"scenes": ["levels/drive"]})");
    WriteContent("levels/drive", R"({"type": "Scene", "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "Size": [200, 1, 200]}]},
      {"name": "GroundDetection", "components": [{"type": "GroundDetection"}]},
      {"name": "GameController", "components": [{"type": "GameController"}]},
      {"template": "cars/a", "name": "CarA", "tag": "Player"},
      {"template": "cars/b", "name": "CarB", "tag": "Player", "position": [6, 0.3, 0]}]})");
    // The restart and load come after the content files are written, as the level and its player
    // template are read from them.
    RestartAs(true);
    // EXPECT is used because a fatal ASSERT cannot be used in a constructor; the test checks the
    // instances itself.
    EXPECT_TRUE(RuntimeRef().LoadScene("drive"));
    RunFrames(1);
  }

  // Builds the JSON for one button; x is its left edge, so 200 covers 200 to 300.
  static std::string Button(const std::string& name, int x) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "AnchorMin": [0, 0],
        "AnchorMax": [0, 0], "Pivot": [0, 0], "AnchoredPosition": [)" + std::to_string(x) + R"(, 0],
        "SizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]})";
  }
  // Looked up afresh on each call, so after a reload it gives the new controller. It must not be
  // called while there is none.
  static Torvan::GameController& Controller() { return *Torvan::GameController::Instance(); }
  static std::string CarName() {
    auto* car = Controller().PlayerCar1();
    // A placeholder name lets a missing car fail the comparison instead of crashing the test.
    return car ? car->GetSceneObject().Name : "no car";
  }
};

TEST_F(MobileGameFlowTest, ThePanelSwitchesRepairsAndRestartsThroughEveryNewPlayerObject) {
  ASSERT_NE(Torvan::GameController::Instance(), nullptr);
  ASSERT_NE(MobileUI::Instance(), nullptr) << "the panel came with the player object";
  EXPECT_EQ(CarName(), "CarA");
  EXPECT_TRUE(_Log.HasError("buttons not set: LeftButton, RightButton"));
  // The panel has already reported its missing held buttons. Each new panel may do so again, so
  // the loop at the end looks only at errors from this point on and accepts no other kind.
  const std::size_t errors = _Log.Errors().size();

  // A handle turns false when its object is destroyed, which a plain pointer could not show.
  const Engine::Handle<MobileUI> firstPanel(MobileUI::Instance());
  TapAt(NextCar);
  EXPECT_EQ(CarName(), "CarB");
  EXPECT_FALSE(firstPanel) << "the old player object and its panel are gone";
  ASSERT_NE(MobileUI::Instance(), nullptr) << "the new player's panel took over";
  // There are two cars, so the second switch comes back to CarA. It is tapped on the panel created
  // by the first switch.
  TapAt(NextCar);
  EXPECT_EQ(CarName(), "CarA") << "the new panel is wired too";

  const Engine::Handle<Torvan::CarController> wreck(Controller().PlayerCar1());
  TapAt(Repair);
  // Repair replaces the car with a new object, so the old handle is empty and the driver has to be
  // attached again.
  EXPECT_FALSE(wreck);
  ASSERT_NE(Controller().PlayerCar1(), nullptr);
  auto* input = Controller().Player1()->GetSceneObject().GetComponentInChildren<Torvan::UserInput>();
  EXPECT_EQ(Controller().PlayerCar1()->CarControl(), input) << "the rebuilt car has a driver";

  // Taken before the tap, because Controller() will return a different object once the level is
  // loaded again.
  const Engine::Handle<Torvan::GameController> oldController(&Controller());
  TapAt(RestartLevel);
  RunFrames(1);  // the reloaded level starts
  EXPECT_FALSE(oldController) << "the level was reloaded";
  ASSERT_NE(Torvan::GameController::Instance(), nullptr);
  EXPECT_EQ(CarName(), "CarA");
  TapAt(NextCar);
  EXPECT_EQ(CarName(), "CarB") << "the reloaded level's panel works";
  for (std::size_t i = errors; i < _Log.Errors().size(); ++i) {
    EXPECT_NE(_Log.Errors()[i].find("buttons not set"), std::string::npos) << _Log.Errors()[i];
  }
}

}  // namespace
