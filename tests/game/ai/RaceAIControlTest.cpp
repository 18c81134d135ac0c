// The race driver's speed choice, lane choice, end of route, and getting out of a wall.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AIFixture.h"
#include "Engine/Physics/Collider.h"
#include "ai/RaceAIControl.h"

using Torvan::RaceAIControl;

namespace {

struct TurnCase {
  float Angle;      // degrees to the turn-prediction point
  float Limit;      // m/s at the progress point
  float Expected;   // m/s
};

class RaceTurnSpeedTest : public testing::TestWithParam<TurnCase> {};

TEST_P(RaceTurnSpeedTest, FallsToTheMinimumAtTheLookAngleAndRisesAgainBeyond) {
  const Torvan::BaseAIConfig config;  // MinSpeed 6, MaxSpeed 80, look angle 30
  EXPECT_NEAR(RaceAIControl::TurnTargetSpeed(GetParam().Angle, GetParam().Limit, config), GetParam().Expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaceTurnSpeedTest,
                         testing::Values(TurnCase{0, 40, 40}, TurnCase{30, 40, 6}, TurnCase{-30, 40, 6},
                                         TurnCase{15, 40, 23}, TurnCase{60, 40, 40}, TurnCase{120, 40, 40},
                                         TurnCase{0, 200, 80}, TurnCase{0, 2, 6}),
                         [](const testing::TestParamInfo<TurnCase>& entry) {
                           const int angle = static_cast<int>(entry.param.Angle);
                           return (angle < 0 ? "AngleMinus" : "Angle") + std::to_string(std::abs(angle)) + "Limit" +
                                  std::to_string(static_cast<int>(entry.param.Limit));
                         });

TEST(RaceAheadSpeedTest, ATimidDriverMatchesTheCarAheadAndAnAggressiveOneIgnoresIt) {
  Torvan::RaceAIConfig timid;
  timid.Aggressiveness = 0;
  EXPECT_FLOAT_EQ(RaceAIControl::AheadTargetSpeed(30, 10, 2, timid), 10);
  EXPECT_FLOAT_EQ(RaceAIControl::AheadTargetSpeed(30, 10, 15, timid), 30 - 20.0f * 2 / 15);
  Torvan::RaceAIConfig bold;
  bold.Aggressiveness = 1;
  EXPECT_FLOAT_EQ(RaceAIControl::AheadTargetSpeed(30, 10, 2, bold), 30);
  EXPECT_FLOAT_EQ(RaceAIControl::AheadTargetSpeed(30, 50, 2, timid), 30) << "a faster car ahead never raises it";
}

class RaceAIControlTest : public TorvanTest::AIDriverTest {
 protected:
  /// A race driver on a car on the strip. Its route runs straight along +z from 100 m behind
  /// the car to 600 m ahead (waypoints every 50 m, side room 4 m, limit `limit` m/s); a closed
  /// one comes back 80 m to the right.
  RaceAIControl& Racer(Torvan::CarController& car, bool looped, float limit = 12, float resetWithin = 6) {
    auto& asset = AddConfig<Torvan::GameBalance::RaceAIConfigAsset>("ai/test_race");
    asset.AIConfig.BetweenReverceTimeForReset = resetWithin;
    std::vector<TorvanTest::PathWaypoint> waypoints;
    for (float z = -100; z <= 600; z += 50) waypoints.push_back({{0, 0, z}, 4, 4, limit});
    if (looped) {
      for (float z = 600; z >= -100; z -= 50) waypoints.push_back({{80, 0, z}, 4, 4, limit});
    }
    TorvanTest::MakePath(GetScene(), waypoints, looped, &asset);
    auto* driver = car.GetSceneObject().AddComponent<RaceAIControl>();
    RunFrames(1);
    return *driver;
  }
  /// A static box of `size` centred at `position`, on the layer the rays see.
  Engine::SceneObject& Wall(const glm::vec3& position, const glm::vec3& size) {
    Engine::SceneObject& wall = GetScene().CreateObject("Wall");
    wall.SetLayer(8);
    wall.GetTransform().SetPosition(position);
    wall.AddComponent<Engine::BoxCollider>()->Size = size;
    return wall;
  }
};

TEST_F(RaceAIControlTest, OnAnOpenRouteItDrivesAtTheLimitThenHaltsOnItsHandBrakeAtTheEnd) {
  Torvan::CarController& car = SpawnCar("hatchback");
  RaceAIControl& driver = Racer(car, false);
  EXPECT_EQ(car.CarControl(), &driver);
  RunSeconds(8);
  EXPECT_NEAR(car.CurrentSpeed(), 12, 1.5f) << "held at the route's limit";
  EXPECT_FALSE(driver.HandBrake());
  while (!driver.Finished() && RuntimeRef().GetTime().GameTime < 80) RunFrames(1);
  RunFrames(2);
  ASSERT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.HandBrake());
  EXPECT_EQ(driver.Acceleration(), 0);
  EXPECT_EQ(driver.BrakeReverse(), 0);
  EXPECT_EQ(driver.Horizontal(), 0);
}

TEST_F(RaceAIControlTest, APostAheadOnTheLineSendsItLeftWithoutSlowingIt) {
  Torvan::CarController& car = SpawnCar("hatchback");
  RaceAIControl& driver = Racer(car, true, 6);
  Wall({0, 0.5f, 8}, {0.4f, 1, 0.4f});  // only the centre ray reaches it
  RunSeconds(0.5f);
  EXPECT_NE(driver.MainHits()[2].HitCollider, nullptr);
  EXPECT_EQ(driver.MainHits()[0].HitCollider, nullptr);
  EXPECT_EQ(driver.AheadRB(), nullptr) << "a static obstacle has no body to match";
  const float before = driver.CurrentHorizontalOffset();
  RunSeconds(0.5f);
  EXPECT_LT(driver.CurrentHorizontalOffset(), before);
  EXPECT_GE(driver.CurrentHorizontalOffset(), -4.0f);
}

TEST_F(RaceAIControlTest, BlockedByAWallItReversesOutThenStuckAgainSoonItIsPutBackOnTheRoute) {
  Torvan::CarController& car = SpawnCar("hatchback");
  // Back out and in again takes the car longer than the default 6 s; the wall is far enough
  // that the first reversal comes after that much game time.
  RaceAIControl& driver = Racer(car, true, 8, 12);
  Wall({0, 1, 110}, {30, 2, 1});
  int resets = 0;
  car.ResetVehicleAction.Add([&resets] { ++resets; });
  const auto runUntil = [&](float limit, auto done) {
    while (!done() && RuntimeRef().GetTime().GameTime < limit) RunFrames(1);
    return done();
  };
  ASSERT_TRUE(runUntil(30, [&] { return driver.Reverse(); })) << "never reversed";
  EXPECT_EQ(resets, 0);
  EXPECT_GT(driver.BrakeReverse(), 0);
  EXPECT_EQ(driver.Acceleration(), 0);
  const float atWall = car.GetTransform().Position().z;
  ASSERT_TRUE(runUntil(40, [&] { return !driver.Reverse(); }));
  EXPECT_LT(car.GetTransform().Position().z, atWall - 1) << "backed away from the wall";
  RunSeconds(1.5f);
  EXPECT_GT(driver.Acceleration(), 0) << "drives on after the reversal";
  ASSERT_TRUE(runUntil(60, [&] { return resets > 0; })) << "stuck again soon after: reset";
  EXPECT_EQ(resets, 1);
  RunFrames(1);
  const glm::vec3 at = car.GetTransform().Position();
  EXPECT_NEAR(at.x, 0, 0.5f) << "put back on the route";
  EXPECT_GT(glm::dot(car.GetTransform().Forward(), glm::vec3(0, 0, 1)), 0.99f) << "facing along it";
}

}  // namespace
