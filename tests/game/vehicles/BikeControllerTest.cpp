// The motorbike's arithmetic, its authoring checks and its visible parts.

#include <cmath>

#include <gtest/gtest.h>

#include "BikeFixture.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Render/Camera.h"
#include "vehicles/BikeWheel.h"

using Torvan::BikeConfig;
using Torvan::BikeController;

namespace {

struct LeanCase {
  const char* Name;
  glm::vec3 Euler;  // degrees of the body's rotation
  float Lean;       // degrees, positive to the left
};

TEST(BikeArithmeticTest, LeanIsMeasuredAgainstTheHorizonPositiveToTheLeftEvenUpsideDown) {
  const LeanCase cases[] = {
      {"upright", {0, 0, 0}, 0},
      {"left", {0, 0, 30}, 30},
      {"right", {0, 0, -30}, -30},
      {"left, heading east and nose up", {15, 90, 30}, 30},
      {"on its side", {0, 0, 90}, 90},
      // Upside down the mirrored forward turns the horizon round: 30 degrees short of a full roll
      // over to the left reads as 30 to the left of lying flat on the roof.
      {"upside down, rolled over to the left", {0, 0, 150}, 30},
      {"upside down, rolled over to the right", {0, 0, -150}, -30},
      {"on its roof", {0, 0, 180}, 0},
  };
  for (const LeanCase& c : cases) {
    const glm::quat rotation = Engine::Euler(c.Euler);
    const float lean = BikeController::MeasureLean(rotation * Engine::Up, rotation * Engine::Forward, rotation * Engine::Right);
    EXPECT_NEAR(lean, c.Lean, 0.01f) << c.Name;
  }
}

TEST(BikeArithmeticTest, AViolentChangeOfVelocityOrRollingBackFastOnTheGroundIsACrash) {
  const BikeConfig config;
  struct Case {
    glm::vec3 Previous, Current;
    bool Grounded, Crash;
  };
  const Case cases[] = {
      {{0, 0, 20}, {0, 0, 9}, true, true},     // 11 m/s in one step: 121 > 100
      {{0, 0, 20}, {0, 0, 10}, true, false},   // exactly 100 is not above it
      {{0, -8, 5}, {0, 0, 5}, true, false},    // a hard landing on the suspension
      {{3, 0, 0}, {-5, 0, 0}, false, false},   // 64 sideways
      {{0, 0, -6}, {0, 0, -6}, true, true},    // rolling back at 6 m/s
      {{0, 0, -6}, {0, 0, -6}, false, false},  // ... in the air
      {{0, 0, -5}, {0, 0, -5}, true, false},   // at the threshold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BikeController::IsCrash(config, c.Previous, c.Current, c.Grounded), c.Crash)
        << c.Previous.z << " -> " << c.Current.z << " grounded " << c.Grounded;
  }
}

TEST(BikeArithmeticTest, TheRidersWeightMovesTowardsItsMarkerLessTheMoreTheSlopeWorksAgainstIt) {
  const BikeConfig config;  // a 1 m height difference cancels the shift
  const glm::vec3 front(0, 0.7f, 0.4f), rear(0, 0.8f, -0.4f), com(0, 0.6f, 0);
  struct Case {
    float Pitch, HeightDiff;  // front wheel above the rear, m
    glm::vec3 Expected;
  };
  const Case cases[] = {
      {1, 0, front},      {1, -1, com},       {1, -0.5f, (front + com) * 0.5f}, {1, 0.5f, front},
      {-1, 0, rear},      {-1, 1, com},       {-1, 0.25f, rear + (com - rear) * 0.25f},
      {-1, -2, rear},     {0, 0, com},        {0.3f, 0, front},
  };
  for (const Case& c : cases) {
    const glm::vec3 shifted = BikeController::ShiftedCom(config, c.Pitch, c.HeightDiff, front, rear, com);
    EXPECT_NEAR(glm::length(shifted - c.Expected), 0, 1e-5f) << "pitch " << c.Pitch << " height " << c.HeightDiff;
  }
}

class BikeControllerTest : public TorvanTest::BikeTest {
 protected:
  /// A camera behind and beside the bike, so its visible parts are updated.
  void Watch(const BikeController& bike) {
    Engine::SceneObject& camera = GetScene().CreateObject("Camera");
    const glm::vec3 at = bike.GetTransform().Position();
    camera.GetTransform().SetPosition(at + glm::vec3(3, 2, -6));
    camera.GetTransform().LookAt(at);
    camera.AddComponent<Engine::Camera>();
    RunFrames(2);
  }

  Engine::Template& SportsTemplate() {
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/bikes/sports");
    EXPECT_NE(tpl, nullptr);
    return *tpl;
  }
};

TEST_F(BikeControllerTest, OnLevelGroundTheRidersPitchPutsTheCentreOfMassAtItsMarker) {
  BikeController& bike = SpawnBike();
  const auto bikeLocal = [&](const Engine::Transform& marker) { return marker.LocalPosition(); };
  for (const auto& [pitch, marker] : {std::pair{1.0f, bike.FrontComPosition.Get()}, std::pair{-1.0f, bike.RearComPosition.Get()},
                                      std::pair{0.0f, bike.COM.Get()}}) {
    Rider().PitchInput = pitch;
    RunFrames(2);
    // The bike's own pitch as the weight moves is a few millimetres of height difference.
    EXPECT_NEAR(glm::length(bike.RB()->CenterOfMass() - bikeLocal(*marker)), 0, 0.005f) << pitch;
  }
}

TEST_F(BikeControllerTest, ABikeWithoutTwoWheelsOrItsCurvesSaysSoAndStillRuns) {
  AddGroundDetection();
  AddTestStrip();
  auto& original = *SportsTemplate().Root()->GetComponent<BikeController>();
  original.Wheels.resize(1);
  original.Bike.RollAngualrLimit.Keys.clear();
  Engine::SceneObject* clone = GetScene().Instantiate(*SportsTemplate().Root(), glm::vec3(0, 0.1f, 0), glm::quat(1, 0, 0, 0));
  auto& bike = *clone->GetComponent<BikeController>();
  EXPECT_EQ(_Log.ErrorCountContaining("BikeController without two wheels"), 1u);
  EXPECT_EQ(_Log.ErrorCountContaining("Bike.RollAngualrLimit"), 1u);
  EXPECT_EQ(bike.RearWheel(), nullptr);
  RunSeconds(1);
  EXPECT_FALSE(bike.InCrash());
}

TEST_F(BikeControllerTest, ACreatedSwingArmPivotKeepsTheArmWhereItWasAndTheArmFollowsTheWheel) {
  BikeController& bike = SpawnBike();
  Watch(bike);
  Engine::Transform* pivot = bike.RearForkParent.Get();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->GetSceneObject().Name, "RearFork_Parent");
  EXPECT_EQ(bike.RearFork->Parent(), pivot);
  EXPECT_EQ(pivot->Parent(), &bike.GetTransform());
  // At rest the arm sits as authored, within the half-way follow of a few frames.
  EXPECT_LT(Engine::Angle(bike.RearFork->LocalRotation(), glm::quat(1, 0, 0, 0)), 2.0f);
  // Pushed down, the rear suspension compresses and the arm swings up towards the frame.
  const auto viewHeight = [&] { return bike.GetTransform().InverseTransformPoint(bike.RearWheel()->WheelView->Position()).y; };
  const float atRest = viewHeight();
  for (int frame = 0; frame < 3; ++frame) {
    bike.RB()->AddForceAtPosition({0, -20000, 0}, bike.RearWheel()->GetTransform().Position());
    RunFrames(1);
  }
  EXPECT_GT(viewHeight() - atRest, 0.005f) << "the wheel rides up into the frame";
}

TEST_F(BikeControllerTest, TheHandlebarTurnsWithTheSteerAngleAndCarriesTheFrontWheel) {
  BikeController& bike = SpawnBike();
  Watch(bike);
  const glm::quat awake = bike.Handlebar->LocalRotation();
  Rider().Set(0, 0, 1);
  RunSeconds(0.3f);
  ASSERT_GT(bike.CurrentSteerAngle(), 10.0f);
  EXPECT_LT(Engine::Angle(bike.Handlebar->LocalRotation(), awake * Engine::AngleAxis(bike.CurrentSteerAngle(), Engine::Up)), 0.01f);
  // The raked steering head turns the wheel's plane by a little less than the steer angle.
  const glm::vec3 axle = bike.FrontWheel()->WheelView->TransformDirection(Engine::Right);
  const float turned = Engine::Angle(axle, bike.GetTransform().Right());
  EXPECT_GT(turned, 0.8f * bike.CurrentSteerAngle());
  EXPECT_LT(turned, 1.01f * bike.CurrentSteerAngle());
}

TEST_F(BikeControllerTest, ABikeWheelOnlySpinsItsViewAndAKnockMovesTheViewWithIt) {
  BikeController& bike = SpawnBike();
  Watch(bike);
  auto* wheel = dynamic_cast<Torvan::BikeWheel*>(bike.RearWheel());
  ASSERT_NE(wheel, nullptr);
  Engine::Transform& view = *wheel->WheelView;
  const glm::vec3 placed = view.LocalPosition();
  Rider().Set(1, 0);
  RunSeconds(0.5f);
  EXPECT_EQ(view.LocalPosition(), placed);
  const glm::vec3 axle = view.LocalRotation() * Engine::Right;
  EXPECT_NEAR(glm::length(axle - Engine::Right), 0, 1e-4f) << "turned only about its axle";
  EXPECT_GT(Engine::Angle(view.LocalRotation(), glm::quat(1, 0, 0, 0)), 1.0f);
  const glm::vec3 wheelBefore = wheel->GetTransform().LocalPosition();
  wheel->MoveObject({0.02f, 0, -0.03f});
  EXPECT_NEAR(glm::length(wheel->GetTransform().LocalPosition() - wheelBefore - glm::vec3(0.02f, 0, -0.03f)), 0, 1e-6f);
  EXPECT_NEAR(glm::length(view.LocalPosition() - placed - glm::vec3(0.02f, 0, -0.03f)), 0, 1e-6f);
}

}  // namespace
