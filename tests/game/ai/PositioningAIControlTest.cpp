// The path follower's start-up, its progress along the route, and the boost zones of every driver.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "AIFixture.h"
#include "Engine/Physics/Collider.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIControl.h"
#include "ai/PositioningAIControl.h"
#include "player/UserInput.h"

using Torvan::AIPath;
using Torvan::GameBalance::BaseAIConfigAsset;

namespace {

/// A path follower that only keeps its progress.
class ProgressProbe : public Torvan::PositioningAIControl {
 public:
  // Replaces the driver's whole step, so only the progress along the route is updated and the
  // tests can check it apart from steering and pedals.
  void OnPhysicsStep() override { ProgressUpdate(); }
};

class PositioningAIControlTest : public TorvanTest::AIDriverTest {
 protected:
  /// A closed 100 m by 100 m square whose first side runs along x, 3 m beside the car (at the
  /// origin), the car 37.2 m along it.
  AIPath& SquareBesideTheCar(BaseAIConfigAsset* asset) {
    return TorvanTest::MakePath(GetScene(), {{{-37.2f, 0, 3}}, {{62.8f, 0, 3}}, {{62.8f, 0, 103}}, {{-37.2f, 0, 103}}},
                                true, asset);
  }
  // The driver looks for its path and configuration during the frame run here, so a test must
  // create both before calling this. On return the start has either succeeded or disabled the
  // driver.
  ProgressProbe& Probe(Torvan::CarController& car) {
    auto* probe = car.GetSceneObject().AddComponent<ProgressProbe>();
    RunFrames(1);
    return *probe;
  }
};

TEST_F(PositioningAIControlTest, ADriverBesideTheMiddleOfARouteStartsAtTheNearestHalfMetreSample) {
  Torvan::CarController& car = SpawnCar("hatchback");
  auto& asset = AddConfig<BaseAIConfigAsset>("ai/test");
  // A straight 3 m beside the car, which stands 137.2 m along it.
  TorvanTest::MakePath(GetScene(), {{{-137.2f, 0, 3}}, {{-37.2f, 0, 3}}, {{62.8f, 0, 3}}, {{162.8f, 0, 3}}}, false,
                       &asset);
  // The car stands at 100 + 37.2 = 137.2 m. The half-metre samples on either side are 137.0, 0.2 m
  // away, and 137.5, 0.3 m away, so the nearest is 137.0.
  ProgressProbe& probe = Probe(car);
  // Placed at 137.0; the first step may already have moved it past the car, to 137.5.
  EXPECT_GE(probe.ProgressDistance(), 137.0f);
  EXPECT_LE(probe.ProgressDistance(), 137.5f);
  // Adding the component is enough to take the car over from the fixture's own driver.
  EXPECT_EQ(car.CarControl(), &probe);
  EXPECT_EQ(&probe.BaseAIConfig(), &asset.AIConfig) << "the path's asset is shared, not copied";
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(PositioningAIControlTest, AStandingCarPassedByItsProgressPointMovesItOnInHalfMetreSteps) {
  Torvan::CarController& car = SpawnCar("hatchback");
  auto& asset = AddConfig<BaseAIConfigAsset>("ai/test");
  // The route passes through the car, which stands at the origin, 50 m along it.
  TorvanTest::MakePath(GetScene(), {{{0, 0, -50}}, {{0, 0, 0}}, {{0, 0, 50}}, {{0, 0, 100}}}, false, &asset);
  ProgressProbe& probe = Probe(car);
  const float before = probe.ProgressDistance();
  car.RB()->SetPosition(car.RB()->Position() + glm::vec3(0, 0, 10));
  // The velocity is cleared so that the test sees the step used for a standing car.
  car.RB()->SetVelocity({0, 0, 0});
  RunFrames(1);
  // The first frame may already have moved the progress from 50 to 50.5. Reaching the car at 60
  // then adds only 9.5 m instead of 10.
  EXPECT_GE(probe.ProgressDistance() - before, 9.5f);
  EXPECT_FLOAT_EQ(std::fmod(probe.ProgressDistance() - before, 0.5f), 0) << "a standing car moves it 0.5 m at a time";
  // The progress point stops once it is level with the car or ahead of it, measured along the
  // route's direction.
  EXPECT_GE(glm::dot(probe.ProgressPoint().Direction, probe.ProgressPoint().Position - probe.GetTransform().Position()), 0);
  // The default limit of a PathWaypoint, the same at every waypoint of this route.
  EXPECT_FLOAT_EQ(probe.SpeedLimit(), 20);
  EXPECT_FALSE(probe.Finished());
}

TEST_F(PositioningAIControlTest, AnOpenRouteIsFinishedOnceTheProgressReachesItsEnd) {
  Torvan::CarController& car = SpawnCar("hatchback");
  auto& asset = AddConfig<BaseAIConfigAsset>("ai/test");
  // The route is 18 m long and ends 2 m behind the car, so the nearest place on it is its end and
  // the driver has nothing left to follow.
  AIPath& path = TorvanTest::MakePath(GetScene(), {{{0, 0, -20}}, {{0, 0, -10}}, {{0, 0, -2}}}, false, &asset);
  ProgressProbe& probe = Probe(car);
  RunFrames(2);
  EXPECT_TRUE(probe.Finished());
  EXPECT_GE(probe.ProgressDistance(), path.Length());
}

// One way for the start to fail. Message is compared with the whole logged text, so rewording the
// log breaks the test.
struct StartFailure {
  const char* Name;
  bool WithPath;
  const char* Message;
};

class PositioningStartFailureTest : public PositioningAIControlTest, public testing::WithParamInterface<StartFailure> {};

TEST_P(PositioningStartFailureTest, LogsDisablesAndLeavesTheCarsDriver) {
  Torvan::CarController& car = SpawnCar("hatchback");
  // The path carries no asset and neither does the driver, so the path is found and the start
  // fails at the configuration instead.
  if (GetParam().WithPath) SquareBesideTheCar(nullptr);
  ProgressProbe& probe = Probe(car);
  EXPECT_FALSE(probe.Enabled());
  // A failed start must not take the controls: the fixture's driver still has them.
  EXPECT_EQ(car.CarControl(), &Driver());
  // An assertion, not an expectation, because the next line reads the first entry.
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(_Log.Errors()[0], GetParam().Message);
}

// The last argument names each case in the test output. GoogleTest accepts only letters, digits
// and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, PositioningStartFailureTest,
                         testing::Values(StartFailure{"NoPath", false, "AIPath not found"},
                                         StartFailure{"NoConfig", true, "AIConfig not found"}),
                         [](const auto& entry) { return std::string(entry.param.Name); });

TEST_F(PositioningAIControlTest, TheBaseDriverWithoutAnAssetLogsAndDrivesOnDefaults) {
  Torvan::CarController& car = SpawnCar("hatchback");
  auto* driver = car.GetSceneObject().AddComponent<Torvan::BaseAIControl>();
  RunFrames(1);
  // Unlike the path follower, which disables itself on the same message, the base driver stays
  // enabled and takes the car. The 80 below is its default maximum speed.
  EXPECT_TRUE(driver->Enabled());
  EXPECT_EQ(car.CarControl(), driver);
  EXPECT_FLOAT_EQ(driver->MaxSpeed(), 80);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(_Log.Errors()[0], "AIConfig not found");
}

TEST_F(PositioningAIControlTest, ADriverWithoutACarLogsAndDisablesItself) {
  Engine::SceneObject& loose = GetScene().CreateObject("Loose");
  auto* driver = loose.AddComponent<Torvan::BaseAIControl>();
  // With a configuration supplied, the missing car is the only thing left to report.
  driver->AIConfigAsset = &AddConfig<BaseAIConfigAsset>("ai/test");
  RunFrames(1);
  EXPECT_FALSE(driver->Enabled());
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("without CarController"), std::string::npos);
}

TEST_F(PositioningAIControlTest, APlayerBoundToAComputerDrivenCarLeavesItToTheComputer) {
  Torvan::CarController& car = SpawnCar("hatchback");
  SquareBesideTheCar(&AddConfig<BaseAIConfigAsset>("ai/test"));
  ProgressProbe& probe = Probe(car);
  probe.Destroy(Driver());  // the fixture's own driver would come first on the car
  // Lets the removal take effect, so the probe is the driver the player finds on the car.
  RunFrames(1);
  auto* input = GetScene().CreateObject("Player").AddComponent<Torvan::UserInput>();
  // Binding succeeds even though the player does not get the controls.
  EXPECT_TRUE(input->Initialize(&car));
  EXPECT_EQ(car.CarControl(), &probe);
  Fresh();
  // This car has only the fixture's own driver, which gives way to a player.
  Torvan::CarController& plain = SpawnCar("hatchback");
  auto* other = GetScene().CreateObject("Player").AddComponent<Torvan::UserInput>();
  other->Initialize(&plain);
  EXPECT_EQ(plain.CarControl(), other) << "any other driver is replaced";
}

class BoostZoneTest : public TorvanTest::AIDriverTest {
 protected:
  // The zone has no collider of its own. A test either passes it to the driver directly or adds a
  // trigger volume.
  Torvan::AITrigger& Zone(float probability) {
    auto* zone = GetScene().CreateObject("Zone").AddComponent<Torvan::AITrigger>();
    zone->BoostProbability = probability;
    return *zone;
  }
};

// Probabilities of 0 and 1 make the random draw certain. No frame is run: the zones are handed
// over by direct calls, so physics plays no part.
TEST_F(BoostZoneTest, EnteringDrawsLeavingClearsAndAZoneWithoutChanceNeverBoosts) {
  Torvan::CarController& car = SpawnCar("hatchback");
  auto* driver = car.GetSceneObject().AddComponent<Torvan::BaseAIControl>();
  Torvan::AITrigger& sure = Zone(1);
  Torvan::AITrigger& never = Zone(0);
  Torvan::AITrigger& other = Zone(1);
  driver->SetActiveTrigger(&never);
  EXPECT_FALSE(driver->Boost());
  // Entering from a zone that gave no boost still makes a new draw.
  driver->SetActiveTrigger(&sure);
  EXPECT_TRUE(driver->Boost());
  EXPECT_EQ(driver->ActiveTrigger(), &sure);
  driver->SetActiveTrigger(&other);  // straight from one zone into the next: cleared, then drawn again
  EXPECT_TRUE(driver->Boost());
  driver->SetActiveTrigger(nullptr);
  EXPECT_FALSE(driver->Boost());
  driver->SetActiveTrigger(&sure);
  driver->SetActiveTrigger(&never);  // a zone without chance neither clears on entry nor boosts
  EXPECT_FALSE(driver->Boost()) << "leaving a boosting zone clears boost";
}

TEST_F(BoostZoneTest, TheCarsTriggerReportsEnterAndLeaveTheZone) {
  Torvan::CarController& car = SpawnCar("hatchback");
  auto* driver = car.GetSceneObject().AddComponent<Torvan::BaseAIControl>();
  Torvan::AITrigger& zone = Zone(1);
  auto* volume = zone.GetSceneObject().AddComponent<Engine::BoxCollider>();
  volume->IsTrigger = true;
  // The zone and the car are both at the origin, so they overlap as soon as physics runs.
  volume->Size = {10, 4, 10};
  RunFrames(2);
  EXPECT_EQ(driver->ActiveTrigger(), &zone);
  EXPECT_TRUE(driver->Boost());
  // Moving the zone 500 m away ends the overlap while the zone still exists, so the leave must
  // come from the physics contact and not from a destroyed object.
  zone.GetTransform().SetPosition({0, 0, 500});
  RunFrames(2);
  EXPECT_EQ(driver->ActiveTrigger(), nullptr);
  EXPECT_FALSE(driver->Boost());
}

}  // namespace
