// The car on the road: launches, braking with ABS, hand-brake turns, brake-stand, steering aids,
// and the test-track scene.

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "CarControllerFixture.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Rigidbody.h"
#include "vehicles/Wheel.h"

using Torvan::CarController;

namespace {

// HighestGear stays at -1, the same value as reverse, if no higher gear was seen, so a test that
// wants at most first gear passes in both cases.
struct RollBack {
  int HighestGear = -1;  // selected while the car still rolled backwards
  float Seconds = 0;     // until it stopped rolling backwards
};

class CarDrivingTest : public TorvanTest::CarTest {
 protected:
  /// Full throttle from now on: the highest gear seen while the car rolls backwards and how long
  /// it keeps rolling backwards.
  RollBack FullThrottleWhileRollingBack(const CarController& car, float limit) {
    RollBack result;
    Driver().Set(1, 0);
    // The run ends at the first step without backward motion, or at the limit. Gears are noted
    // just while the car goes back faster than 1 km/h, so a shift made as it comes to a stop is
    // not held against it.
    result.Seconds = RunUntil(limit, [&] {
      if (ForwardKph(car) < -1) result.HighestGear = std::max(result.HighestGear, car.CurrentGear());
      return ForwardKph(car) >= 0;
    });
    return result;
  }
};

TEST_F(CarDrivingTest, FromRestAtFullThrottleTheCarShiftsUpByItselfTo100KphInItsBand) {
  const struct {
    const char* Car;
    float MinSeconds, MaxSeconds;
  } cases[] = {{"sports", 4, 9}, {"hatchback", 8, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Car);
    Fresh();
    CarController& car = SpawnCar(c.Car);
    int upshifts = 0, lastGear = car.CurrentGear();
    car.OnChangeGearAction.Add([&](std::int32_t gear) {
      // Engaging first gear from neutral is not an upshift, so 0 to 1 to 2 counts once. lastGear
      // follows downshifts too, or a later shift up would be missed.
      if (gear > lastGear && gear >= 2) ++upshifts;
      lastGear = gear;
    });
    const float seconds = ThrottleTo(car, 100, 20);
    EXPECT_GE(seconds, c.MinSeconds);
    EXPECT_LE(seconds, c.MaxSeconds);
    EXPECT_GE(upshifts, 1);
    EXPECT_GE(car.CurrentGear(), 2);
  }
}

TEST_F(CarDrivingTest, BoostFromRestIsNoSlowerTo100KphAndTractionControlNeverCutsTheDriveOff) {
  // Indexed by the boost flag: element 0 is the run without boost, element 1 the run with it.
  float seconds[2] = {0, 0};
  for (const bool boost : {false, true}) {
    SCOPED_TRACE(boost ? "boost" : "no boost");
    Fresh();
    CarController& car = SpawnCar("sports");
    // With traction control off, the count of cut steps below would say nothing.
    ASSERT_GT(car.Steer.TCS, 0);
    Driver().Set(1, 0);
    Driver().BoostHeld = boost;
    int cutSteps = 0;
    seconds[boost] = RunUntil(20, [&] {
      // The drive counts as cut when less than 5 percent of it is left. A few such steps are
      // tolerated, but not a launch that stalls on them.
      if (car.TCSMultiplayer() < 0.05f) ++cutSteps;
      return ForwardKph(car) >= 100;
    });
    EXPECT_LE(cutSteps, 5) << "steps with the drive cut off";
  }
  // Held from rest the boost is spent in first gear, where the tyres and not the engine set the
  // pace: it can at best keep level there, and must not fall behind.
  EXPECT_LE(seconds[true], seconds[false] + 0.1f);
}

TEST_F(CarDrivingTest, FullBrakeFrom100KphStopsWithin36To42MetresWithAbsWorking) {
  for (const char* name : {"hatchback", "sports", "pickup"}) {
    SCOPED_TRACE(name);
    Fresh();
    CarController& car = SpawnCar(name);
    car.Gearbox.AutomaticGearBox = true;  // the pickup is manual; only the stop is measured here
    // A result below the limit means that 100 km/h was reached; the stop is measured from here.
    ASSERT_LT(ThrottleTo(car, 100, 25), 25);
    const glm::vec3 start = car.GetTransform().Position();
    // Direction and position are stored before braking, because the car may turn or drift while it
    // stops.
    const glm::vec3 forward = car.GetTransform().Forward();
    bool absSeen = false;
    int lockedSteps = 0, longestLock = 0;
    Driver().Set(0, 1);
    RunUntil(10, [&] {
      absSeen = absSeen || car.ABSIsActive();
      const bool locked = std::any_of(car.Wheels.begin(), car.Wheels.end(), [](const auto& w) { return w->RPM() == 0; });
      // Counts steps in a row with at least one wheel locked. At 10 km/h and below the count goes
      // back to zero, as wheels coming to rest at the end of the stop are no failure of the ABS.
      lockedSteps = locked && ForwardKph(car) > 10 ? lockedSteps + 1 : 0;
      longestLock = std::max(longestLock, lockedSteps);
      return ForwardKph(car) < 0.5f;
    });
    // Measured along the original heading, so sideways drift does not lengthen it. From 27.8 m/s,
    // 36 to 42 m means an average deceleration of about 10.7 to 9.2 m/s².
    const float distance = glm::dot(car.GetTransform().Position() - start, forward);
    EXPECT_GE(distance, 36);
    EXPECT_LE(distance, 42) << "a modern car with ABS on dry asphalt";
    EXPECT_TRUE(absSeen);
    EXPECT_LE(longestLock, 10) << "steps a wheel stayed locked: ABS lets it turn again at once";
  }
}

TEST_F(CarDrivingTest, AHandBrakeTurnAt60KphSlidesTheCarBeyond30Degrees) {
  for (const char* name : {"hatchback", "sports"}) {
    SCOPED_TRACE(name);
    Fresh();
    CarController& car = SpawnCar(name);
    ASSERT_LT(ThrottleTo(car, 60, 15), 15);
    // Full steering to the right with the hand brake on and both pedals released.
    Driver().Set(0, 0, 1, true);
    float slide = 0;
    RunUntil(3, [&] {
      // The angle is sampled just above a speed of 3, since the direction of travel of a nearly
      // standing car says little.
      if (car.CurrentSpeed() > 3) slide = std::max(slide, std::abs(car.VelocityAngle()));
      // Does not stop early, so the largest slide of the full three seconds is found.
      return false;
    });
    EXPECT_GT(slide, 30);
  }
}

// ---- throttle while the car rolls backwards, automatic gearbox ----

TEST_F(CarDrivingTest, ThrottleWhileStillRollingBackInReverseStopsTheCarWithoutShiftingUpThroughTheForwardGears) {
  for (const char* name : {"hatchback", "sports"}) {
    SCOPED_TRACE(name);
    Fresh();
    CarController& car = SpawnCar(name);
    // With the automatic gearbox, holding the brake from rest makes the car drive backwards.
    Driver().Set(0, 1);
    ASSERT_LT(RunUntil(10, [&] { return ForwardKph(car) <= -27; }), 10) << "never reversed to 27 km/h";
    const RollBack stop = FullThrottleWhileRollingBack(car, 8);
    EXPECT_LT(stop.Seconds, 3.0f);
    // The gearbox may stay in reverse or take first, but the speed of rolling back must not push
    // it into second or higher.
    EXPECT_LE(stop.HighestGear, 1);
  }
}

TEST_F(CarDrivingTest, AHillStartAfterRollingBackOnATenDegreeSlopeStopsTheRollBackInFirstAndClimbs) {
  for (const char* name : {"hatchback", "sports"}) {
    SCOPED_TRACE(name);
    Fresh();
    ASSERT_TRUE(RuntimeRef().LoadScene("slope"));
    // Beside the test chassis, facing uphill, in neutral: it rolls back as soon as it lands.
    CarController& car = AddCar(name, {10, 0.3f, 0}, Engine::AngleAxis(-10, Engine::Right), 0);
    ASSERT_LT(RunUntil(5, [&] { return ForwardKph(car) <= -8; }), 5) << "never rolled back";
    // Taken at the moment the throttle comes, so the climb below has to make up the distance
    // rolled back as well.
    const glm::vec3 start = car.GetTransform().Position();
    const RollBack stop = FullThrottleWhileRollingBack(car, 6);
    EXPECT_LT(stop.Seconds, 2.0f);
    EXPECT_LE(stop.HighestGear, 1);
    RunSeconds(3);
    EXPECT_GT(car.GetTransform().Position().z - start.z, 5) << "climbed past where the throttle came";
    EXPECT_GT(ForwardKph(car), 10);
  }
}

// ---- brakes and aids at an imposed motion ----

/// Holds the car at `speed` m/s heading `velocityAngle` degrees right of its nose for one step.
void Impose(CarController& car, float speed, float velocityAngle) {
  // Turns the car's forward direction about the vertical axis. The speed imposed this way is
  // altered by the next physics step, so callers repeat the call before each frame.
  const glm::vec3 direction = Engine::AngleAxis(velocityAngle, Engine::Up) * car.GetTransform().Forward();
  car.RB()->SetVelocity(direction * speed);
  // Without rotation the heading stays put, and so does the angle between the nose and the travel.
  car.RB()->SetAngularVelocity(glm::vec3(0));
}

TEST_F(CarDrivingTest, ThrottleAndBrakeTogetherHoldTheCarOnItsUndrivenWheelsOnlyBelow5MetresPerSecond) {
  const struct {
    float Speed;
    bool DrivenReleased;
  } cases[] = {{4, true}, {6, false}};
  CarController& car = SpawnCar("hatchback");
  car.Steer.ABS = 0;  // ABS would release the wheels that lock at 6 m/s
  Driver().Set(1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Speed);
    // Several steps let the brake torques settle at the imposed speed, also when the second case
    // follows on the same car.
    for (int step = 0; step < 5; ++step) {
      Impose(car, c.Speed, 0);
      RunFrames(1);
    }
    for (const auto& wheel : car.Wheels) {
      // At 4 m/s the driven wheels get no brake torque, so the engine can spin them while the
      // others hold the car. At 6 m/s all four brake fully in spite of the throttle.
      const bool released = wheel->DriveWheel && c.DrivenReleased;
      EXPECT_EQ(wheel->CurrentBrakeTorque(), released ? 0.0f : wheel->MaxBrakeTorque) << wheel->GetSceneObject().Name;
    }
  }
}

TEST_F(CarDrivingTest, TheHandBrakeReleasesTheFootBrakeOnWheelsWithoutIt) {
  CarController& car = SpawnCar("hatchback");
  // The foot brake is fully pressed too, so the zero expected on wheels without a hand brake shows
  // that it was taken off there.
  Driver().Set(0, 1, 0, true);
  RunFrames(2);
  EXPECT_TRUE(car.InHandBrake());
  for (const auto& wheel : car.Wheels) {
    EXPECT_EQ(wheel->CurrentBrakeTorque(), wheel->HandBrakeWheel ? wheel->MaxBrakeTorque : 0.0f)
        << wheel->GetSceneObject().Name;
  }
}

TEST_F(CarDrivingTest, SlidingInAForwardGearTheAssistCounterSteersTowardsTheDirectionOfTravel) {
  const struct {
    float VelocityAngle, SteerAngle;
  } cases[] = {{20, 16}, {-20, -16}, {130, 0}};  // beyond 120 degrees the assist is off
  for (const auto& c : cases) {
    SCOPED_TRACE(c.VelocityAngle);
    Fresh();
    CarController& car = SpawnCar("hatchback");
    // Takes the car from neutral into first; the assist is tested in a forward gear, and the gear
    // is confirmed after the run.
    car.NextGear();
    // The steer angle moves gradually, so the motion is held for 75 steps before it is compared.
    // The driver gives no steering here: a car sliding 20 degrees to the right gets its 16 degrees
    // from the assist alone.
    for (int step = 0; step < 75; ++step) {
      Impose(car, 10, c.VelocityAngle);
      RunFrames(1);
    }
    ASSERT_EQ(car.CurrentGear(), 1);
    EXPECT_NEAR(car.CurrentSteerAngle(), c.SteerAngle, 0.5f);
  }
}

TEST_F(CarDrivingTest, ThrottleAndBrakeTogetherAtRestPivotTheCarTheWayItIsSteered) {
  for (const float steering : {1.0f, -1.0f}) {
    SCOPED_TRACE(steering);
    Fresh();
    CarController& car = SpawnCar("sports");  // its front brakes hold while the rear wheels spin
    const glm::vec3 start = car.GetTransform().Position();
    const float heading = car.GetTransform().EulerAngles().y;
    Driver().Set(1, 1, steering);
    RunSeconds(1);
    // Multiplying by the steering sign folds left and right into one check: turning left at -0.5
    // with steering -1 gives 0.5.
    EXPECT_GT(car.RB()->AngularVelocity().y * steering, 0.3f);
    // Brings the difference into the range from -180 to 180 degrees, as the heading wraps at 360:
    // from 350 to 15 is -335 before and 25 after.
    const float turned = std::remainder(car.GetTransform().EulerAngles().y - heading, 360.0f);
    EXPECT_GT(turned * steering, 20) << "degrees turned";
    EXPECT_LT(glm::length(car.GetTransform().Position() - start), 2) << "on the spot";
  }
}

TEST_F(CarDrivingTest, TheVisibleSteeringWheelTurnsWithTheSteerAngle) {
  CarController& car = SpawnCar("hatchback");
  ASSERT_NE(car.SteerWheel.Get(), nullptr);
  // The rest pose has to be read before steering, since the same rotation is changed by it.
  const glm::quat tilt = car.SteerWheel->LocalRotation();
  Driver().Set(0, 0, 1);
  RunSeconds(1);
  // At full lock the visible wheel must stand at its own largest angle, which the next line relies
  // on.
  ASSERT_NEAR(car.CurrentSteerAngle(), car.Steer.MaxSteerAngle, 1e-3f);
  // The turn is multiplied on the right of the tilt, so it goes round the wheel's own tilted axis
  // and not that of its parent.
  const glm::quat expected = tilt * Engine::AngleAxis(car.SteerWheelMaxAngle, glm::vec3(0, 0, -1));
  EXPECT_LT(Engine::Angle(car.SteerWheel->LocalRotation(), expected), 0.1f);
}

// ---- the test track ----

using TestTrackTest = TorvanTest::VehicleTest;

TEST_F(TestTrackTest, LoadsWithOneCarOfEachTemplateAndOnePlayerAllStandingOnTheirWheels) {
  ASSERT_TRUE(RuntimeRef().LoadScene("testtrack"));
  RunSeconds(2);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  const auto cars = GetScene().FindObjectsOfType<CarController>();
  ASSERT_EQ(cars.size(), 3u);
  std::vector<std::string> names;
  for (const CarController* car : cars) {
    names.push_back(car->VehicleName);
    EXPECT_TRUE(car->IsDrivable()) << car->VehicleName;
    EXPECT_TRUE(car->VehicleIsGrounded()) << car->VehicleName;
    EXPECT_LT(car->CurrentSpeed(), 0.1f) << car->VehicleName;
  }
  // Sorted so that the check does not depend on the order in which the scene returns the cars.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Hatchback", "Pickup", "Sports"}));
  const auto players = GetScene().FindObjectsWithTag("Player");
  ASSERT_EQ(players.size(), 1u);
  // Besides there being one tagged object, it has to be a car, not some other object with the
  // player's tag.
  EXPECT_NE(players[0]->GetComponent<CarController>(), nullptr);
}

}  // namespace
