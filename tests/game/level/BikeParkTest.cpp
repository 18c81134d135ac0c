// The bike park of the repository's content, ridden by the player's keys: the start straight over
// its table-top, a bend with the chase view leaning along, and the big kicker flipped over.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "camera/CameraController.h"
#include "game/vehicles/CarControllerFixture.h"
#include "player/GameController.h"
#include "vehicles/BikeController.h"

using Torvan::BikeController;

namespace {

class BikeParkTest : public TorvanTest::SceneTest {
 protected:
  BikeController& Load() {
    RestartOnRepositoryContent();
    EXPECT_TRUE(_Runtime->LoadScene("bikepark"));
    RunFrames(2);
    auto* bike = dynamic_cast<BikeController*>(Torvan::GameController::Instance()->PlayerCar1());
    EXPECT_NE(bike, nullptr);
    return *bike;
  }
  void Keys(float vertical, float horizontal, float pitch = 0) {
    _Runtime->GetInput().SetAxis("Vertical", vertical);
    _Runtime->GetInput().SetAxis("Horizontal", horizontal);
    _Runtime->GetInput().SetAxis("Pitch", pitch);
  }
  // Degrees of the nose above the horizon, from the height of the forward vector: a y of 0.5 reads
  // 30. Rounding can push y just past 1, where asin gives NaN, hence the clamp. The result peaks
  // at 90 and falls again beyond vertical, so it cannot measure a flip.
  static float NoseUp(const BikeController& bike) {
    return glm::degrees(std::asin(std::clamp(bike.GetTransform().Forward().y, -1.0f, 1.0f)));
  }
};

TEST_F(BikeParkTest, TheStartStraightsTableTopIsJumpedAndTheChaseViewLeansIntoTheBendAfterIt) {
  BikeController& bike = Load();
  auto* camera = Torvan::GameController::Instance()->Player1()->GetSceneObject().GetComponentInChildren<Torvan::CameraController>(true);
  ASSERT_NE(camera, nullptr);
  Keys(0.6f, 0);
  bool flew = false;
  // The frame limit ends the ride of a bike that gets stuck; one that came no further than 100 m
  // then fails the position check below.
  for (int frame = 0; frame < 700 && bike.GetTransform().Position().z < 110; ++frame) {
    RunFrames(1);
    flew = flew || !bike.VehicleIsGrounded();
  }
  EXPECT_TRUE(flew) << "the table-top throws it";
  ASSERT_FALSE(bike.InCrash()) << "and it lands on its wheels";
  EXPECT_GT(bike.GetTransform().Position().z, 100.0f);
  EXPECT_LT(std::abs(bike.GetTransform().Position().x), 2.0f);

  // Into the first bend, a left one: the bike leans left and the view rolls by half of it.
  Keys(0.3f, -0.6f);
  RunFrames(90);
  ASSERT_FALSE(bike.InCrash());
  EXPECT_GT(bike.LeanAngle(), 10.0f);
  const glm::vec3 up = camera->GetTransform().Up();
  // Measured against world x, so it reads as roll only while the view still looks roughly along
  // +z. An up vector of (-0.17, 0.98) gives about 10 degrees.
  const float roll = glm::degrees(std::atan2(-up.x, up.y));  // positive leaning left
  EXPECT_NEAR(roll, camera->BikeLeanShare * bike.LeanAngle(), 4.0f);
}

TEST_F(BikeParkTest, TheBigKickerThrowsTheSecondBikeHighEnoughForTheRiderToFlipIt) {
  Load();
  Engine::SceneObject* object = GetScene().Find("RampBike");
  ASSERT_NE(object, nullptr);
  auto& bike = *object->GetComponent<BikeController>();
  auto* rider = object->AddComponent<TorvanTest::ScriptedDriver>();
  bike.SetCarControl(rider);
  float nose = 0, turned = 0, highest = 0;
  bool airborne = false;
  for (int frame = 0; frame < 900; ++frame) {
    const float kph = glm::dot(bike.RB()->Velocity(), bike.GetTransform().Forward()) * 3.6f;
    // Holds the run-up near 88 km/h: 24 m/s is 86.4, so full throttle, while 25 m/s is 90 and
    // eases it to 0.2.
    if (!airborne) rider->Set(kph < 88 ? 1.0f : 0.2f, 0);
    RunFrames(1);
    if (bike.InCrash()) break;
    // The height keeps a small hop during the run-up from counting as the take-off, which is
    // latched once and ends the throttle control.
    const bool inAir = !bike.VehicleIsGrounded() && bike.GetTransform().Position().y > 4;
    if (inAir && !airborne) {
      airborne = true;
      rider->Set(0, 0);
      nose = NoseUp(bike);
    }
    if (!airborne) continue;
    // Held back until the bike has come round, then level for the landing.
    rider->PitchInput = turned < 300 ? -1.0f : 0.0f;
    // Sums the pitch rate about the bike's own x axis, negated so that nose-up counts as positive,
    // taking each frame as one fixed step. At 5 rad/s and a step of 0.02 s, a frame adds about 5.7
    // degrees.
    turned += glm::degrees(-bike.GetTransform().InverseTransformDirection(bike.RB()->AngularVelocity()).x) *
              _Runtime->GetTime().FixedDeltaTime;
    highest = std::max(highest, bike.GetTransform().Position().y);
    if (bike.VehicleIsGrounded()) break;
  }
  ASSERT_TRUE(airborne);
  EXPECT_GT(nose, 20.0f) << "the lip points it up";
  EXPECT_GT(highest, 8.0f);
  EXPECT_GT(turned, 270.0f) << "a backflip";
}

}  // namespace
