// The end of a race on the circuit: the player's finish shows the end-of-run buttons.

#include <cmath>

#include <gtest/gtest.h>

#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "ai/AIPath.h"
#include "game/race/CircuitFixture.h"
#include "player/GameController.h"
#include "race/RaceProgress.h"

namespace {

class RaceFinishTest : public TorvanTest::CircuitTest {};

TEST_F(RaceFinishTest, ThePlayersFinishShowsTheEndOfRunButtonsAndSaysFinished) {
  Open({"Racer1"});
  ASSERT_NE(_Race, nullptr);
  _Race->Laps = 1;
  const auto* game = Torvan::GameController::Instance();
  ASSERT_NE(game, nullptr);
  Torvan::CarController* player = game->PlayerCar1();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(_Race->EndOfRunScreen);
  EXPECT_FALSE(_Race->EndOfRunScreen->ActiveSelf()) << "hidden while racing";

  // Carried round the lap along the path, a few metres a step, from just behind the line.
  const Torvan::AIPath* path = Torvan::AIPath::FirstPath();
  ASSERT_NE(path, nullptr);
  for (float along = path->Length() - 20; along < 2 * path->Length() + 20; along += 8) {
    const Torvan::RoutePoint at = path->GetRoutePoint(std::fmod(along, path->Length()));
    player->RB()->SetPosition(at.Position + glm::vec3(0, 0.5f, 0));
    player->RB()->SetVelocity(glm::vec3(0));
    RunFrames(1);
  }
  const Torvan::RaceEntry* entry = _Race->EntryOf(*player);
  ASSERT_NE(entry, nullptr);
  EXPECT_GT(entry->FinishOrder, 0);
  EXPECT_TRUE(_Race->EndOfRunScreen->ActiveSelf()) << "restart and main menu offered";
  EXPECT_EQ(_Race->LapText->Text, "Finished");
}

}  // namespace
