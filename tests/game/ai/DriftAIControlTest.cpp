// The drift driver on the long test strip: when it pulls the hand brake, what a body in its ray
// does to its speed, its reversal and the end of its route.

#include <cmath>

#include <glm/trigonometric.hpp>

#include <gtest/gtest.h>

#include "AIFixture.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "ai/DriftAIControl.h"

using Torvan::DriftAIControl;
using Torvan::GameBalance::DriftAIConfigAsset;

namespace {

class DriftAIControlTest : public TorvanTest::AIDriverTest {
 protected:
  /// A sports car at the origin facing +z, on a straight open route from it at `heading`
  /// degrees (positive to the right), for a drift driver whose near and far points both lie
  /// 10 m along the route and whose MaxSpeed is 20 m/s.
  Torvan::CarController& CarOnALine(float heading) {
    Torvan::CarController& car = SpawnCar("sports");
    auto& asset = AddConfig<DriftAIConfigAsset>("ai/drift-test");
    asset.AIConfig.MaxSpeed = 20;
    asset.AIConfig.OffsetToTargetPoint = asset.AIConfig.OffsetTurnPrediction = 10;
    asset.AIConfig.SpeedFactorToTargetPoint = asset.AIConfig.SpeedFactorToTurnPrediction = 0;
    const glm::vec3 along{std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading))};
    TorvanTest::MakePath(GetScene(), {{car.GetTransform().Position()}, {along * 100.0f}, {along * 200.0f}}, false,
                         &asset);
    return car;
  }
  /// The drift driver on `car`, after its first frame.
  DriftAIControl& AddDriver(Torvan::CarController& car) {
    auto* driver = car.GetSceneObject().AddComponent<DriftAIControl>();
    RunFrames(1);
    return *driver;
  }
  DriftAIControl& DriverOnALine(float heading) { return AddDriver(CarOnALine(heading)); }

  /// A static box across the strip `ahead` m in front of `car`, on layer 8.
  Engine::SceneObject& AddBox(const Torvan::CarController& car, float ahead, const glm::vec3& size) {
    Engine::SceneObject& box = GetScene().CreateObject("Box");
    box.SetLayer(8);
    box.GetTransform().SetPosition(car.GetTransform().Position() + glm::vec3(0, size.y / 2, ahead));
    box.AddComponent<Engine::BoxCollider>()->Size = size;
    return box;
  }

  /// One step with the car moving at `speed` m/s, `slide` degrees to the right of its nose.
  void StepAt(DriftAIControl& driver, float speed, float slide = 0) {
    const glm::vec3 local{std::sin(glm::radians(slide)), 0, std::cos(glm::radians(slide))};
    const Engine::Transform& t = driver.GetTransform();
    driver.Car()->RB()->SetVelocity((t.Right() * local.x + t.Forward() * local.z) * speed);
    RunFrames(1);
  }
};

struct EntryCase {
  const char* Name;
  float Speed;  // m/s
  float Slide;  // degrees of VelocityAngle
  bool HandBrake;
  float Throttle, Brake;
};

// The bend lies 45° to the right: the target speed is 6 + (20 - 6) × |1 - 45 / 30| = 13 m/s.
TEST_F(DriftAIControlTest, ABendAheadTakenStraightAndTooFastPullsTheHandBrakeInsteadOfTheBrake) {
  const EntryCase cases[] = {
      {"straight and too fast: hand brake, no pedals", 20, 0, true, 0, 0},
      {"already sliding right: the foot brake", 20, 20, false, 0, 1 - 13.0f / 20},
      {"already sliding left: the foot brake", 20, -20, false, 0, 1 - 13.0f / 20},
      {"straight, within 10 % of the target: neither brake", 14, 0, false, 0, 0},
      {"straight and slow: throttle", 10, 0, false, 13.0f / 10 - 1, 0},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    DriftAIControl& driver = DriverOnALine(45);
    StepAt(driver, c.Speed, c.Slide);
    ASSERT_NEAR(driver.Car()->VelocityAngle(), c.Slide, 1);
    EXPECT_EQ(driver.HandBrake(), c.HandBrake);
    EXPECT_NEAR(driver.Acceleration(), c.Throttle, 0.03f);
    EXPECT_NEAR(driver.BrakeReverse(), c.Brake, 0.03f);
    EXPECT_EQ(driver.Horizontal(), 1.0f) << "45 / 30 × 2 is past full lock";
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

struct AheadCase {
  const char* Name;
  bool Body;  // a crate; else a static wall
};

TEST_F(DriftAIControlTest, ABodyInTheRayCapsTheSpeedTowardsItsOwnAStaticWallDoesNot) {
  const AheadCase cases[] = {{"a crate at rest", true}, {"a static wall", false}};
  for (const AheadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    Torvan::CarController& car = CarOnALine(0);
    Engine::SceneObject& ahead = AddBox(car, 9, {3, 1.4f, 2});
    Engine::Rigidbody* body = nullptr;
    if (c.Body) {
      body = ahead.AddComponent<Engine::Rigidbody>();
      body->Mass = 80;
      RunSeconds(0.5f);  // settled on the strip
    }
    // Under way: the ray looks between the nose and the direction of travel.
    car.RB()->SetVelocity({0, 0, 20});
    DriftAIControl& driver = AddDriver(car);  // its first step casts the ray
    StepAt(driver, 20);
    if (!c.Body) {
      EXPECT_EQ(driver.AheadRB(), nullptr);
      EXPECT_GT(driver.MainHit().Distance, 0.0f) << "the wall was hit";
      EXPECT_NEAR(driver.Vertical(), 0, 0.03f) << "still the full 20 m/s";
      continue;
    }
    ASSERT_EQ(driver.AheadRB(), body);
    const float distance = driver.DistanceToAheadRB();
    ASSERT_LT(distance, 8.0f);
    // The target falls from 20 m/s towards the crate's 0 with the distance: 20 × distance / 15.
    EXPECT_NEAR(driver.BrakeReverse(), 1 - distance / 15, 0.03f);
  }
}

TEST_F(DriftAIControlTest, StuckAgainstAWallItReversesAtFullReverseWithTheWheelTurnedTheOtherWay) {
  Torvan::CarController& car = CarOnALine(10);
  // The last reversal "ended" at game time 0: stuck sooner than 6 s in, the car would be reset.
  RunSeconds(5);
  AddBox(car, 3.5f, {20, 3, 1});
  DriftAIControl& driver = AddDriver(car);
  float steering = 0;
  RunUntil(4, [&] {
    if (!driver.Reverse()) steering = driver.Horizontal();
    return driver.Reverse();
  });
  ASSERT_TRUE(driver.Reverse()) << "stuck for 2 s";
  EXPECT_GT(steering, 0.0f) << "towards the route, 10° to the right";
  EXPECT_LT(driver.Horizontal(), 0.0f) << "the wheel turned the other way";
  EXPECT_EQ(driver.BrakeReverse(), 1.0f);
  EXPECT_EQ(driver.Acceleration(), 0.0f);
  RunSeconds(1);
  EXPECT_TRUE(driver.Reverse()) << "for 2 s";
  EXPECT_LT(glm::dot(car.RB()->Velocity(), car.GetTransform().Forward()), -0.5f) << "backing away";
}

TEST_F(DriftAIControlTest, AtTheEndOfAnOpenRouteItHaltsOnTheHandBrake) {
  Torvan::CarController& car = SpawnCar("sports");
  auto& asset = AddConfig<DriftAIConfigAsset>("ai/drift-test");
  TorvanTest::MakePath(GetScene(), {{{0, 0, -40}}, {{0, 0, -20}}, {car.GetTransform().Position()}}, false, &asset);
  auto* driver = car.GetSceneObject().AddComponent<DriftAIControl>();
  RunSeconds(1);
  ASSERT_TRUE(driver->Finished());
  EXPECT_TRUE(driver->HandBrake());
  EXPECT_EQ(driver->Vertical(), 0.0f);
  EXPECT_EQ(driver->Horizontal(), 0.0f);
}

TEST_F(DriftAIControlTest, TakesItsRecordFromADriftAssetOnlyAndAimsItsRayFromBeyondTheCar) {
  Torvan::CarController& car = SpawnCar("sports");
  auto& drift = AddConfig<DriftAIConfigAsset>("ai/drift-test");
  drift.DriftAIConfig.ObstacleHitMask = 257;
  auto& base = AddConfig<Torvan::GameBalance::BaseAIConfigAsset>("ai/base-test");
  for (Torvan::GameBalance::BaseAIConfigAsset* asset :
       {static_cast<Torvan::GameBalance::BaseAIConfigAsset*>(&drift), &base}) {
    TorvanTest::MakePath(GetScene(), {{{0, 0, 0}}, {{0, 0, 100}}}, false);
    auto* driver = car.GetSceneObject().AddComponent<DriftAIControl>();
    driver->AIConfigAsset = asset;
    RunFrames(1);
    EXPECT_EQ(driver->ObstacleHitMask(), asset == &drift ? 257 : 256);
    const glm::vec3 size = car.Bounds().Size();
    EXPECT_FLOAT_EQ(driver->StartPointDistance(), std::max({size.x, size.y, size.z}) / 2 + 0.5f);
    GetScene().DestroyImmediate(*driver);
  }
}

}  // namespace
