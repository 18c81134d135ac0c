// Choosing a car in the menu and finding it in the level.

#include <string>

#include <gtest/gtest.h>

#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "engine/Input/InputTestSupport.h"
#include "menu/CarDisplayInfo.h"
#include "menu/CarSelector.h"
#include "menu/CarSpawner.h"
#include "menu/MenuNavigation.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace {

/// The menu of the repository's content; the chosen car is put back to the first afterwards,
/// since it lives as long as the program.
class CarSelectorTest : public TorvanTest::SceneTest {
 protected:
  CarSelectorTest() {
    // Set before the menu loads, so the selector starts from the first car.
    Torvan::CarSelector::carIndex = 0;
    RestartOnRepositoryContent();
    // A failed load leaves `_Selector` null; the tests that use it stop there with ASSERT_NE,
    // which a constructor cannot do.
    if (!_Runtime->LoadScene("menu")) return;
    _Runtime->GetInput().AddSource(_Keys);
    RunFrames(3);
    if (Engine::SceneObject* o = GetScene().Find("Selector")) _Selector = o->GetComponent<Torvan::CarSelector>();
  }
  ~CarSelectorTest() override { Torvan::CarSelector::carIndex = 0; }

  // Holds the button for one frame and releases it for two, so a second Press of the same button
  // counts as a new one.
  void Press(const char* button) {
    _Keys.Step = [button](Engine::Input& in) { in.SetButton(button, true); };
    RunFrames(1);
    _Keys.Step = [button](Engine::Input& in) { in.SetButton(button, false); };
    RunFrames(2);
  }
  // Gives an empty string when the stand is empty or the car has no controller. `_Selector` itself
  // must not be null.
  std::string ShownName() const {
    const Engine::SceneObject* car = _Selector->currentCar();
    const auto* controller = car ? car->GetComponent<Torvan::CarController>() : nullptr;
    return controller ? controller->VehicleName : std::string();
  }

  TorvanTest::ScriptedSource _Keys;
  // Belongs to the menu scene loaded by the constructor; after another scene load the selector has
  // to be looked up again.
  Torvan::CarSelector* _Selector = nullptr;
};

TEST_F(CarSelectorTest, TheArrowsStepThroughTheCarsWrappingAtBothEndsWithOneCarOnTheStand) {
  ASSERT_NE(_Selector, nullptr);
  ASSERT_EQ(_Selector->carPrefabs.size(), 3u);
  struct Step {
    const char* Button;
    int Index;
    const char* Vehicle;
  };
  // Each row starts where the one before it ended, so their order matters. Right from 2 wraps to
  // 0, and left from 0 wraps to 2.
  const Step steps[] = {{"MenuRight", 1, "Hatchback"}, {"MenuRight", 2, "Pickup"}, {"MenuRight", 0, "Sports"},
                        {"MenuLeft", 2, "Pickup"}, {"MenuLeft", 1, "Hatchback"}};
  for (const Step& s : steps) {
    Press(s.Button);
    EXPECT_EQ(Torvan::CarSelector::carIndex, s.Index) << s.Button;
    EXPECT_EQ(ShownName(), s.Vehicle);
    // Counts controllers in the whole scene, so a previous car that was still there would make it
    // 2.
    EXPECT_EQ(GetScene().FindObjectsOfType<Torvan::CarController>().size(), 1u) << "the last car left the stand";
  }
  const auto* info = GetScene().Find("Selector")->GetComponent<Torvan::CarDisplayInfo>();
  ASSERT_TRUE(info->NameText);
  // The last step above ended on index 1, so the panel must describe the hatchback.
  EXPECT_EQ(info->NameText->Text, "Hatchback");
  // Only a fragment is compared, which leaves the car's weight free to change.
  EXPECT_NE(info->FiguresText->Text.find("kg   front-wheel drive"), std::string::npos) << info->FiguresText->Text;
}

TEST_F(CarSelectorTest, EnterOnTheRaceLoadsItWithTheChosenCarAtTheBackAndTheMenuKeepsTheChoice) {
  ASSERT_NE(_Selector, nullptr);
  Press("MenuRight");
  Press("MenuRight");  // the pickup
  Press("MenuDown");
  Press("MenuDown");  // the third level: the circuit race
  Press("Submit");
  ASSERT_EQ(RuntimeRef().ActiveSceneName(), "circuit");
  RunFrames(2);
  const auto* game = GetScene().FindObjectOfType<Torvan::GameController>();
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->PlayerCar1(), nullptr);
  EXPECT_EQ(game->PlayerCar1()->GetSceneObject().Name, "Player");
  EXPECT_EQ(game->PlayerCar1()->VehicleName, "Pickup");
  EXPECT_EQ(game->PlayerCar1()->GetSceneObject().Layer(), 8) << "on the cars' layer, which the race drivers see";

  ASSERT_TRUE(RuntimeRef().LoadScene("menu"));
  RunFrames(2);
  // A fresh lookup, because this menu is a new scene with its own selector. Its car shows that the
  // choice outlived both loads.
  auto* selector = GetScene().Find("Selector")->GetComponent<Torvan::CarSelector>();
  ASSERT_NE(selector->currentCar(), nullptr);
  EXPECT_EQ(selector->currentCar()->GetComponent<Torvan::CarController>()->VehicleName, "Pickup");
}

TEST_F(CarSelectorTest, EveryCarLevelGivesThePlayerTheChosenCarAndParksTheOthersBehindItInTheMenusOrder) {
  struct Level {
    const char* Scene;
    std::size_t Cars;  // the player's car and the ones N switches to
  };
  const char* const names[] = {"Sports", "Hatchback", "Pickup"};
  // Four levels with three choices each make twelve loads, and the error check at the end covers
  // them all.
  for (const Level level : {Level{"freedrive", 3}, Level{"trailyard", 2}, Level{"crashcourse", 1}, Level{"walltest", 1}}) {
    for (int chosen = 0; chosen < 3; ++chosen) {
      // Sets the choice directly instead of going through the menu; it must come before the load,
      // when the level's cars are placed.
      Torvan::CarSelector::carIndex = chosen;
      ASSERT_TRUE(RuntimeRef().LoadScene(level.Scene));
      RunFrames(1);
      const auto* game = GetScene().FindObjectOfType<Torvan::GameController>();
      // Stops before the list is read if the level has no controller or no player car.
      ASSERT_TRUE(game && game->PlayerCar1());
      EXPECT_EQ(game->PlayerCar1()->GetSceneObject().Name, "Player") << level.Scene;
      ASSERT_EQ(game->AllCars.size(), level.Cars) << level.Scene;
      for (std::size_t i = 0; i < level.Cars; ++i) {
        // The list starts at the chosen car and wraps. With car 2 chosen in the trailyard, entry 0
        // is names[2], the pickup, and entry 1 is names[(2 + 1) % 3] = names[0], the sports car.
        EXPECT_EQ(game->AllCars[i]->VehicleName, names[(static_cast<std::size_t>(chosen) + i) % 3])
            << level.Scene << " with car " << chosen << ", entry " << i;
      }
    }
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(CarSelectorTest, ASpawnerWithAShorterListLogsTheIndexAndPlacesNothing) {
  // The scene list has to name "level", or LoadScene could not find it by that name.
  WriteContent("scenes", R"({"scenes": ["level"]})");
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"name": "Spawn", "components": [{"type": "CarSpawner", "carPrefabs": [null, null, null]}]},
      {"name": "Next", "components": [{"type": "CarSpawner", "carPrefabs": [null, null, null], "carIndexOffset": 1}]}]})");
  // Restarted after the files are written, so the runtime works from them.
  Restart();
  // Three entries allow indices 0 to 2, so 3 is the first one out of range.
  Torvan::CarSelector::carIndex = 3;
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  // Two spawners share the bad index, yet the log holds a single error: the one with an offset
  // does not add its own.
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(_Log.Errors().front(), "Invalid carIndex: 3");
  EXPECT_EQ(GetScene().Find("Spawn")->GetComponent<Torvan::CarSpawner>()->SpawnedCar(), nullptr);
}

}  // namespace
