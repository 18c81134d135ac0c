/*
 * Runs a GameController in small scenes built by the player fixture and checks which car it picks,
 * which player object it binds and how it answers key presses. A typical test places ground and
 * cars, adds the controller and runs one frame so that its start-up work is done; key presses then
 * act on that state. Cars, preset lists and settings files therefore have to be in place before
 * the first frame. Vehicle and template lists are compared by address and order, and tests that
 * cover several cases rebuild the scene for each of them.
 */
#include <gtest/gtest.h>

#include "Engine/Audio/AudioListener.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/UI/Graphic.h"
#include "PlayerFixture.h"
#include "player/PlayerController.h"
#include "player/UserInput.h"

namespace {

using Torvan::CarController;
using Torvan::GameController;
using Torvan::VehicleController;
using GameControllerTest = TorvanTest::PlayerSceneTest;

// Turns a list of handles into plain addresses, so one comparison covers content, order and
// length. Every handle adds one entry whatever Get returns, so an empty handle shows up as a
// difference instead of being dropped.
std::vector<const void*> Targets(const auto& handles) {
  std::vector<const void*> out;
  for (const auto& h : handles) out.push_back(h.Get());
  return out;
}

// Searches the player object and everything below it. The result is null both when no player
// exists and when the player carries no input.
Torvan::UserInput* InputOf(const GameController& controller) {
  auto* player = controller.Player1();
  return player ? player->GetSceneObject().GetComponentInChildren<Torvan::UserInput>() : nullptr;
}

// A car without a listener counts as not listening, so a false result covers both a missing
// component and a disabled one.
bool Listening(const CarController& car) {
  auto* listener = car.GetComponent<Engine::AudioListener>();
  return listener && listener->Enabled();
}

TEST_F(GameControllerTest, StartTakesTheFirstTaggedCarRecordsTemplatesAndBindsThePlayer) {
  AddGround();
  CarController& first = PlaceCar("a", "First", {0, 0, 0});
  // The empty last argument leaves this car untagged, so it is expected among all vehicles but not
  // among the cars the player can switch to.
  CarController& loose = PlaceCar("b", "Loose", {6, 0, 0}, "");
  CarController& second = PlaceCar("a", "Second", {12, 0, 0});
  GameController& controller = AddGameController();
  RunFrames(1);

  EXPECT_EQ(controller.PlayerCar1(), &first);
  EXPECT_EQ(Targets(controller.AllCars), (std::vector<const void*>{&first, &second}));
  EXPECT_EQ(Targets(controller.AllVehicles()), (std::vector<const void*>{&first, &loose, &second}));
  // The template list runs parallel to AllVehicles: entry i is the template of vehicle i. Both
  // cars of kind "a" therefore name the same template, at index 0 and again at index 2.
  EXPECT_EQ(Targets(controller.VehiclePrefabs()),
            (std::vector<const void*>{TemplateVehicle("cars/a"), TemplateVehicle("cars/b"), TemplateVehicle("cars/a")}));
  ASSERT_NE(controller.Player1(), nullptr);
  EXPECT_NE(dynamic_cast<Torvan::PlayerController*>(controller.Player1()), nullptr);
  EXPECT_EQ(controller.Player1()->GetSceneObject().Name, "PlayerController_First");
  EXPECT_TRUE(_Log.HasInfo("Player for First is initialized"));
  EXPECT_EQ(dynamic_cast<Torvan::UserInput*>(first.CarControl()), InputOf(controller)) << "the player drives it";
  EXPECT_TRUE(Listening(first));
  EXPECT_EQ(RuntimeRef().ScreenSleepTimeout(), -1);
  EXPECT_FALSE(GameController::SplitScreen());
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(GameControllerTest, NextCarCyclesThroughTheTaggedCarsAndMovesTheListener) {
  AddGround();
  CarController& first = PlaceCar("a", "First", {0, 0, 0});
  CarController& second = PlaceCar("b", "Second", {6, 0, 0});
  GameController& controller = AddGameController();
  RunFrames(1);
  // Kept for its address alone; after the key press the pointer is compared but not dereferenced.
  const Torvan::InitializePlayer* firstPlayer = controller.Player1();

  // With two tagged cars the first press goes from index 0 to 1, and the second would reach 2 and
  // wraps to 0.
  Tap(Engine::Key::N);
  EXPECT_EQ(controller.PlayerCar1(), &second);
  EXPECT_NE(controller.Player1(), firstPlayer) << "a car change builds a new player object";
  EXPECT_EQ(controller.Player1()->Car(), &second);
  EXPECT_FALSE(Listening(first));
  EXPECT_TRUE(Listening(second));

  Tap(Engine::Key::N);
  EXPECT_EQ(controller.PlayerCar1(), &first) << "wraps to the first";
  EXPECT_EQ(controller.Player1()->GetSceneObject().Name, "PlayerController_First");
}

TEST_F(GameControllerTest, APreFilledListLosesItsMissingEntriesBeforeAnythingElse) {
  AddGround();
  // This car and the next are untagged, so they can reach AllCars only through the preset list
  // below.
  CarController& gone = PlaceCar("a", "Gone", {0, 0, 0}, "");
  CarController& kept = PlaceCar("a", "Kept", {6, 0, 0}, "");
  CarController& tagged = PlaceCar("b", "Tagged", {12, 0, 0});
  GameController& controller = AddGameController();
  // Set before the first frame, because the controller cleans and extends the list when it starts.
  // The destroyed car and the null entry drop out, leaving {kept}, and the tagged car is then
  // appended to give {kept, tagged}.
  controller.AllCars = {&gone, nullptr, &kept};
  GetScene().Destroy(gone.GetSceneObject());
  RunFrames(1);
  EXPECT_EQ(Targets(controller.AllCars), (std::vector<const void*>{&kept, &tagged}));
  EXPECT_EQ(controller.PlayerCar1(), &kept);
}

TEST_F(GameControllerTest, WithoutATaggedCarTheFirstCarTemplateIsSpawnedAtTheFirstRespawnPoint) {
  const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const struct {
    const char* Name;
    bool WithRespawn;
    glm::vec3 Position;
    // glm::quat takes w first, so {1, 0, 0, 0} in the second row means no rotation.
    glm::quat Rotation;
  } cases[] = {
      {"at the first respawn point", true, {5, 1, 7}, turned},
      {"where the template puts it", false, {0, 0.3f, 0}, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Restart();
    AddGround();
    // An untagged vehicle in the scene must not become the player's car, so a spawn is still
    // needed.
    PlaceCar("b", "Untagged", {20, 0, 0}, "");
    if (c.WithRespawn) {
      AddRespawn({5, 1, 7}, turned);
      // A second point makes the choice visible: the car has to appear at the first one, while
      // both are counted in StartPositions.
      AddRespawn({-5, 1, 7});
    }
    GameController& controller = AddGameController();
    RunFrames(1);
    const CarController* car = controller.PlayerCar1();
    ASSERT_NE(car, nullptr) << c.Name;
    EXPECT_EQ(car->VehicleName, "A") << c.Name << ": the trailer is skipped";
    // The tolerance leaves room for the movement of the frame that has already run.
    EXPECT_LT(glm::distance(car->GetTransform().Position(), c.Position), 0.05f) << c.Name;
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. A value above 0.999 means the two rotations differ by about 5 degrees at most.
    EXPECT_GT(std::abs(glm::dot(car->GetTransform().Rotation(), c.Rotation)), 0.999f) << c.Name;
    EXPECT_EQ(Targets(controller.AllCars), (std::vector<const void*>{car})) << c.Name;
    // The spawned car and its template both go to the end of their lists, which keeps the two
    // lists parallel.
    EXPECT_EQ(controller.AllVehicles().back().Get(), car) << c.Name;
    EXPECT_EQ(controller.VehiclePrefabs().back().Get(), TemplateVehicle("cars/a")) << c.Name;
    EXPECT_EQ(controller.StartPositions.size(), c.WithRespawn ? 2u : 0u) << c.Name;
  }
}

TEST_F(GameControllerTest, RebuildPutsAFreshCopyTwoUnitsAboveTheWreckWithItsRotation) {
  AddGround();
  // The untagged car comes first, so the wreck has index 1 in AllVehicles but index 0 in AllCars.
  // Mixing up the two indices would then fail the slot checks below.
  PlaceCar("b", "Loose", {-8, 0, 0}, "");
  CarController& wreck = PlaceCar("a", "Wreck", {3, 1, 4});
  PlaceCar("a", "Other", {9, 0, 0});
  GameController& controller = AddGameController();
  RunFrames(1);
  RuntimeRef().SetTimeScale(0);  // nothing moves: the poses stay comparable
  const glm::quat onItsRoof = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1));
  wreck.GetTransform().SetPositionAndRotation({3, 1, 4}, onItsRoof);
  // The handle turns false once the car is destroyed, whereas the reference to the wreck must not
  // be used after the first press.
  Engine::Handle<CarController> old(&wreck);

  for (int press = 1; press <= 2; ++press) {
    Tap(Engine::Key::F2);
    CarController* copy = controller.PlayerCar1();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(old) << "press " << press << ": the wreck is destroyed";
    // Each rebuild starts from the pose of the car it replaces, so the lift adds up: from height 1
    // the first copy stands at 3 and the second at 5.
    EXPECT_LT(glm::distance(copy->GetTransform().Position(), glm::vec3(3, 1.0f + 2.0f * press, 4)), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(copy->GetTransform().Rotation(), onItsRoof)), 0.9999f) << "still on its roof";
    EXPECT_EQ(controller.AllVehicles()[1].Get(), copy) << "same slot in AllVehicles";
    EXPECT_EQ(controller.AllCars[0].Get(), copy) << "same slot in AllCars";
    EXPECT_EQ(controller.Player1()->Car(), copy);
    EXPECT_EQ(dynamic_cast<Torvan::UserInput*>(copy->CarControl()), InputOf(controller));
    // Follows the newest copy, so the next round checks that this one is destroyed in its turn.
    old = copy;
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

// Regression: a car whose name matched no template was rebuilt from itself, so its second
// rebuild found its template destroyed with the first wreck.
TEST_F(GameControllerTest, AnUnmatchedVehicleIsRebuiltFromTheFirstVehicleAgainAndAgain) {
  AddGround();
  CarController& loose = PlaceCar("b", "Loose", {-8, 0, 0}, "");
  CarController& custom = PlaceCar("a", "Custom", {0, 0, 0});
  // Renamed before the first frame, when the controller looks for a matching template. No template
  // has this name, so the controller falls back on the first vehicle.
  custom.VehicleName = "Custom";
  GameController& controller = AddGameController();
  RunFrames(1);
  // Index 1 is the custom car's slot, and it holds the first vehicle in the scene, which is why
  // the rebuilt car is called "B".
  EXPECT_EQ(controller.VehiclePrefabs()[1].Get(), &loose);
  Tap(Engine::Key::F2);
  EXPECT_EQ(controller.PlayerCar1()->VehicleName, "B");

  Restart();
  AddGround();
  // Here the unmatched car is itself the first vehicle, so the fallback leads back to the car that
  // is about to be replaced.
  CarController& alone = PlaceCar("a", "Alone", {0, 0, 0});
  alone.VehicleName = "Custom";
  GameController& single = AddGameController();
  RunFrames(1);
  EXPECT_EQ(single.VehiclePrefabs()[0].Get(), &alone) << "the first vehicle is its own template";
  // One press would not be enough: only the second shows that the template outlives the first
  // rebuild.
  for (int press = 0; press < 2; ++press) Tap(Engine::Key::F2);
  ASSERT_NE(single.PlayerCar1(), nullptr);
  EXPECT_EQ(single.PlayerCar1()->VehicleName, "Custom");
  EXPECT_EQ(single.AllCars.size(), 1u);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(GameControllerTest, ALostCarIsRebuiltAtTheStartAndNextCarThenMovesToTheFirstOfTheList) {
  AddGround();
  CarController& first = PlaceCar("a", "First", {0, 0, 0});
  PlaceCar("b", "Second", {6, 0, 0});
  AddRespawn({0, 0.5f, -10});
  GameController& controller = AddGameController();
  RunFrames(1);
  // The car is removed without a rebuild, and the frame after it lets the controller see the loss.
  // PlayerCar1 has to read null before F2 is pressed, otherwise the ordinary rebuild in place
  // would be tested.
  GetScene().Destroy(first.GetSceneObject());
  RunFrames(1);
  ASSERT_EQ(controller.PlayerCar1(), nullptr);

  Tap(Engine::Key::F2);
  CarController* rebuilt = controller.PlayerCar1();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->VehicleName, "A") << "a copy of the first car template recorded";
  EXPECT_EQ(controller.Player1()->Car(), rebuilt);

  Tap(Engine::Key::N);  // the rebuilt car is in no list: index -1 + 1 is the first entry
  EXPECT_EQ(controller.PlayerCar1()->GetSceneObject().Name, "Second");
}

TEST_F(GameControllerTest, TimeScaleStaysWithinItsLimitsAndTheLabelShowsOnlyAwayFromOne) {
  // Each press moves the scale by 0.1. From 1.9 two presses would give 2.1 and stop at 2; from
  // 0.15 one press would give 0.05 and stops at 0.1. From 1.1 one press lands on 1, where the
  // label has to disappear again.
  const struct {
    float Start;
    int Steps;  ///< key presses: positive plus, negative minus
    float Expected;
    bool Shown;
    const char* Text;  ///< nullptr: not checked
  } cases[] = {
      {1.9f, +2, 2.0f, true, "Time scale: 2"},
      {0.15f, -1, 0.1f, true, "Time scale: 0.1"},
      {1.0f, +1, 1.1f, true, "Time scale: 1.1"},
      {1.0f, +10, 2.0f, true, nullptr},
      {1.0f, -9, 0.1f, true, nullptr},
      {1.1f, -1, 1.0f, false, nullptr},
  };
  for (const auto& c : cases) {
    Restart();
    AddGround();
    PlaceCar("a", "Car", {0, 0, 0});
    Engine::SceneObject& label = GetScene().CreateObject("Label");
    auto* text = label.AddComponent<Engine::Text>();
    GameController& controller = AddGameController();
    // Assigned before the first frame so that the controller can hide the label when it starts.
    controller.TimeScaleText = text;
    RuntimeRef().SetTimeScale(c.Start);
    RunFrames(1);
    EXPECT_FALSE(label.ActiveSelf()) << "hidden at start";
    for (int i = 0; i < std::abs(c.Steps); ++i) Tap(c.Steps > 0 ? Engine::Key::KeypadPlus : Engine::Key::KeypadMinus);
    const float scale = RuntimeRef().GetTime().TimeScale;
    // Repeated steps of 0.1 gather rounding error, hence the tolerance here. The two limits that
    // follow are checked exactly, because a clamped value may not pass them even slightly.
    EXPECT_NEAR(scale, c.Expected, 1e-5f) << c.Start << " by " << c.Steps;
    EXPECT_GE(scale, 0.1f);
    EXPECT_LE(scale, 2.0f);
    EXPECT_EQ(label.ActiveSelf(), c.Shown) << c.Start << " by " << c.Steps;
    if (c.Text) {
      EXPECT_EQ(text->Text, c.Text);
    }
  }
}

TEST_F(GameControllerTest, RestartReloadsTheLevelWithAFreshController) {
  // The level under test is listed second, so a restart that simply loaded the first level would
  // be noticed.
  WriteContent("scenes", R"({"scenes": ["levels/other", "levels/drive"]})");
  WriteContent("levels/other", R"({"type": "Scene", "objects": []})");
  WriteContent("levels/drive", R"({"type": "Scene", "objects": [
    {"name": "GameController", "components": [{"type": "GameController"}]},
    {"template": "cars/a", "name": "Car", "tag": "Player"}]})");
  Restart();
  // The level is loaded by the last part of its path, "drive" for "levels/drive", and the active
  // scene name takes the same short form.
  ASSERT_TRUE(RuntimeRef().LoadScene("drive"));
  RunFrames(1);
  GameController* before = GameController::Instance();
  ASSERT_NE(before, nullptr);
  ASSERT_NE(before->PlayerCar1(), nullptr);
  // A handle tells that the old controller is gone even if the new one were created at the same
  // address, which a raw pointer could not.
  Engine::Handle<GameController> old(before);
  Tap(Engine::Key::F3);
  EXPECT_FALSE(old) << "the old level is gone";
  EXPECT_EQ(RuntimeRef().ActiveSceneName(), "drive");
  ASSERT_NE(GameController::Instance(), nullptr);
  EXPECT_EQ(GameController::Instance()->PlayerCar1()->GetSceneObject().Name, "Car");
}

TEST_F(GameControllerTest, TheMobilePlatformGetsTheMobilePlayerTemplate) {
  for (const bool mobile : {false, true}) {
    RestartAs(mobile);
    AddGround();
    PlaceCar("a", "Car", {0, 0, 0});
    GameController& controller = AddGameController();
    RunFrames(1);
    EXPECT_EQ(GameController::IsMobilePlatform(), mobile);
    ASSERT_NE(InputOf(controller), nullptr);
    // The two player templates differ in this speed, 10 on the desktop and 5 on mobile, so the
    // value reveals which one was instantiated.
    EXPECT_EQ(InputOf(controller)->HorizontalChangeSpeed, mobile ? 5.0f : 10.0f);
  }
}

TEST_F(GameControllerTest, MissingSettingsTemplatesOrCarsAreOneErrorLineAndTheLevelRunsOn) {
  // Each row breaks one thing and names a part of the error expected for it. The trailer serves
  // twice as an asset that loads but does not fit: it has no player component, and it is not a car
  // that could be spawned.
  const struct {
    const char* Name;
    std::string Settings;   ///< "" keeps the fixture's
    std::string Resources;  ///< "" keeps the fixture's
    std::string GameSettings;
    bool Car;
    const char* Error;
  } cases[] = {
      {"no player template", "", R"("PlayerControllerPrefab_ForMobile": "player/mobile")", "", true,
       "PlayerControllerPrefab is not set"},
      {"no player component", "", R"("PlayerControllerPrefab": "cars/trailer")", "", true, "no player component"},
      {"no settings asset", "missing", "", "", true, "Settings"},
      {"no car at all", "", "", R"({"type": "GameSettings", "AvailableVehicles": ["cars/trailer"]})", false,
       "no car"},
  };
  for (const auto& c : cases) {
    // The full set of settings is written again for every row, since the row before may have
    // replaced or removed a file. The overrides come afterwards, and Restart follows once all
    // files are in place.
    WriteContent("Settings", R"({"type": "Settings", "GameSettings": "settings/g", "ResourcesSettings": "settings/r"})");
    WriteResources(R"("PlayerControllerPrefab": "player/desktop", "PlayerControllerPrefab_ForMobile": "player/mobile")");
    WriteContent("settings/g", R"({"type": "GameSettings", "AvailableVehicles": ["cars/trailer", "cars/a"]})");
    if (c.Settings == "missing") std::filesystem::remove(_Content / "Settings.json");
    if (!c.Resources.empty()) WriteResources(c.Resources);
    if (!c.GameSettings.empty()) WriteContent("settings/g", c.GameSettings);
    Restart();
    AddGround();
    if (c.Car) PlaceCar("a", "Car", {0, 0, 0});
    GameController& controller = AddGameController();
    // Cleared after the setup, so the count below covers only what the running frames log.
    _Log.Clear();
    // Many frames are run to show that the error is reported once and not again on each update.
    RunFrames(30);
    EXPECT_EQ(_Log.Errors().size(), 1u) << c.Name;
    EXPECT_TRUE(_Log.HasError(c.Error)) << c.Name;
    EXPECT_EQ(controller.Player1(), nullptr) << c.Name;
    // A car that was placed is still selected although no player could be made for it.
    EXPECT_EQ(controller.PlayerCar1() != nullptr, c.Car) << c.Name;
    EXPECT_EQ(RuntimeRef().GetTime().FrameCount, 30u) << c.Name << ": the level runs on";
  }
}

}  // namespace
