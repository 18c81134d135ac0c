// The pursuit level of the repository's content: chasers wait out of sight and wake as the
// player's car comes near.

#include <vector>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "ai/PursuitAIControl.h"
#include "player/GameController.h"
#include "race/PursuitCatch.h"
#include "vehicles/CarController.h"

namespace {

using Torvan::PursuitAIControl;

class PursuitLevelTest : public TorvanTest::SceneTest {
 protected:
  std::vector<PursuitAIControl*> Chasers() { return GetScene().FindObjectsOfType<PursuitAIControl>(); }
  int Chasing() {
    int count = 0;
    for (const PursuitAIControl* chaser : Chasers()) count += chaser->InPursuit() ? 1 : 0;
    return count;
  }
};

TEST_F(PursuitLevelTest, ChasersWaitOutOfSightAndWakeAsThePlayerDrivesIntoTheLot) {
  RestartOnRepositoryContent();
  ASSERT_TRUE(_Runtime->LoadScene("pursuit"));
  RunFrames(1);
  ASSERT_EQ(Chasers().size(), 4u);
  const Torvan::GameController* controller = Torvan::GameController::Instance();
  ASSERT_NE(controller, nullptr);
  const Torvan::CarController* player = controller->PlayerCar1();
  ASSERT_NE(player, nullptr);
  RunSeconds(6);
  EXPECT_EQ(Chasing(), 0) << "parked out of sight while the player waits at the start";

  // North up the middle past all four hiding places, then stop and wait.
  _Runtime->GetInput().SetAxis("Vertical", 0.6f);
  RunSeconds(12);
  EXPECT_EQ(Chasing(), 4) << "each woke as the car came near or into view";
  _Runtime->GetInput().SetAxis("Vertical", -1);
  RunSeconds(14);
  int close = 0;
  for (const PursuitAIControl* chaser : Chasers()) {
    const float distance = glm::length(chaser->GetTransform().Position() - player->GetTransform().Position());
    close += distance < 10 ? 1 : 0;
  }
  EXPECT_GE(close, 3) << "the chasers caught up with the stopped car";
  const auto* catcher = GetScene().FindObjectOfType<Torvan::PursuitCatch>();
  ASSERT_NE(catcher, nullptr);
  EXPECT_FALSE(catcher->Caught()) << "a car driving away, even in reverse, is not caught";
  // Braking reverses the car away with a chaser at its tail; let go and held on the hand brake,
  // it is shoved along by the chaser: pinned.
  _Runtime->GetInput().SetAxis("Vertical", 0);
  _Runtime->GetInput().SetButton("HandBrake", true);
  RunSeconds(5);
  EXPECT_TRUE(catcher->Caught()) << "held by a chaser, the player is caught";
  ASSERT_TRUE(catcher->EndOfRunScreen);
  EXPECT_TRUE(catcher->EndOfRunScreen->ActiveSelf()) << "and offered restart and the menu";
  EXPECT_EQ(catcher->MessageText->Text, "Caught");
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

}  // namespace
