// The trailer yard played through the player's own input: back up, couple, and the camera draws
// back to frame car and trailer.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "Engine/Input/Input.h"
#include "Engine/Input/InputTimeline.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "camera/CameraController.h"
#include "menu/CarSelector.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"

namespace {

// The yard's own towing timeline, made for the pickup (the menu's third car, which lives as long
// as the program, so it is put back to the first afterwards): reverse to the car trailer, couple
// at 4 s, pull away at 7.5 s.
class TrailerYardTest : public TorvanTest::SceneTest {
 protected:
  TrailerYardTest() { Torvan::CarSelector::carIndex = 2; }
  ~TrailerYardTest() override {
    if (_Runtime) _Runtime->GetInput().RemoveSource(_Timeline);
    Torvan::CarSelector::carIndex = 0;
  }
  void Play(const std::string& timeline) {
    std::string error;
    ASSERT_TRUE(_Timeline.Load(TorvanTest::ContentRoot().parent_path() / timeline, error)) << error;
    _Runtime->GetInput().AddSource(_Timeline);
  }
  Engine::InputTimeline _Timeline;
};

TEST_F(TrailerYardTest, ThePlayerBacksUpCouplesWithTheTrailerKeyAndTheViewTakesInTheTrailer) {
  RestartOnRepositoryContent();
  ASSERT_TRUE(_Runtime->LoadScene("trailyard"));
  Play("scripts/trailyard-tow.json");
  RunFrames(1);
  auto* car = GetScene().Find("Player")->GetComponent<Torvan::CarController>();
  auto* trailer = GetScene().Find("CarTrailer")->GetComponent<Torvan::TrailerController>();
  auto* camera = GetScene().FindObjectOfType<Torvan::CameraController>();
  ASSERT_TRUE(car && trailer && camera);
  EXPECT_EQ(car->VehicleName, "Pickup");
  RunSeconds(3.9f);
  const float alone = glm::length(camera->LocalCameraPos());
  EXPECT_TRUE(car->CanConnectTrailer()) << "backed up to the drawbar";
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);

  RunSeconds(3);  // the key goes down at 4 s
  EXPECT_EQ(car->ConnectedTrailer(), trailer);
  EXPECT_FALSE(trailer->PullingIn());
  EXPECT_GT(glm::length(camera->LocalCameraPos()), alone + 0.5f) << "the view draws back for car and trailer";

  RunSeconds(6);  // towed away and into the bend
  EXPECT_EQ(car->ConnectedTrailer(), trailer);
  EXPECT_GT(trailer->CurrentSpeed(), 10);
  car->TryConnectDisconnectTrailer();
  RunSeconds(3);
  EXPECT_NEAR(glm::length(camera->LocalCameraPos()), alone, 0.1f) << "and comes back once uncoupled";
}

}  // namespace
