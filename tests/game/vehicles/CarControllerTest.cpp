// The car's engine and gearbox: arithmetic, limiter, boost, shifting, pedals and authoring checks.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CarControllerFixture.h"
#include "Engine/Physics/WheelCollider.h"
#include "vehicles/Wheel.h"

using Torvan::CarController;

namespace {

// ---- the arithmetic of a step ----

TEST(CarArithmeticTest, TractionControlKeepsFullTorqueUpToItsSlipThenFadesOut) {
  // In these rows the fade is 0.5 of slip wide and its start depends on the strength: at TCS 1 it
  // runs from slip 1 to 1.5, so 1.25 gives 0.5; at TCS 0.5 it runs from 1.25 to 1.75, so the same
  // 1.25 still gives full torque.
  const struct {
    float TCS, Slip, Factor;
  } cases[] = {
      {1, 0, 1},     {1, 1, 1},      {1, 1.25f, 0.5f}, {1, 1.5f, 0},  {1, 3, 0},
      {0.5f, 1.25f, 1}, {0.5f, 1.5f, 0.5f}, {0.5f, 1.75f, 0},  // smaller TCS moves both points up
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(CarController::TCSFactor(c.TCS, c.Slip), c.Factor, 1e-6f) << c.TCS << " " << c.Slip;
  }
}

TEST(CarArithmeticTest, AbsReleasesAboveAThresholdThatFallsWithItsStrength) {
  const struct {
    float ABS, Threshold;
  } cases[] = {{1, 1.6f}, {0.5f, 2.2f}, {0.8f, 1.84f}, {0.1f, 2.68f}};
  for (const auto& c : cases) EXPECT_NEAR(CarController::ABSSlipThreshold(c.ABS), c.Threshold, 1e-6f) << c.ABS;
  // At full strength a wheel at 1.7 is released and one at 1.5 stays braked.
  EXPECT_GT(1.7f, CarController::ABSSlipThreshold(1));
  EXPECT_LT(1.5f, CarController::ABSSlipThreshold(1));
}

TEST(CarArithmeticTest, AnOverSpinningDriveWheelIsPulledBackInProportionToItsExcess) {
  // Matched wheel speed 500 rev/min with a band of 100: full torque up to 600, then 1 - q.
  const struct {
    // Here q is the wheel speed over matched speed plus band. At 900 rev/min q = 900 / 600 = 1.5,
    // so 1000 × (1 - 1.5) = -500. In reverse both speeds are negative, q is again 1.5 and -800
    // turns into 400. The torque does not fade in towards the band: it drops from full at 599 to
    // nothing at 600.
    float Torque, Matched, Band, WheelRpm, Result;
  } cases[] = {
      {1000, 500, 100, 300, 1000},   // below the band
      {1000, 500, 100, 599, 1000},
      {1000, 500, 100, 600, 0},      // at the band: nothing
      {1000, 500, 100, 900, -500},   // beyond it: reversed
      {1000, 500, 100, -900, 1000},  // turning against the gear: untouched
      {-800, -500, 100, -900, 400},  // reverse gear, over-spinning backwards
      {1000, 0, 0, 900, 1000},       // neutral: no matched speed
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(CarController::LimitedWheelTorque(c.Torque, c.Matched, c.Band, c.WheelRpm), c.Result, 1e-3f)
        << c.Matched << " " << c.WheelRpm;
  }
}

// ---- engine ----

using CarEngineTest = TorvanTest::CarTest;

TEST_F(CarEngineTest, LimiterHoldsTheFreeRevvingEngineNearCutOffAndBackfiresOnEveryHitAtProbabilityOne) {
  CarController& car = SpawnCar("hatchback");
  car.Gearbox.AutomaticGearBox = false;  // stays in neutral: the engine revs freely
  // At probability one the backfire count has to match the limiter hits counted below, so the
  // check does not depend on chance.
  car.Engine.ProbabilityBackfire = 1;
  int backfires = 0;
  car.BackFireAction.Add([&] { ++backfires; });
  Driver().Set(1, 0);

  // A hit is a step on which the load falls to zero from something else. The previous load starts
  // at 1 so that a zero on the very first step would count as a hit too.
  int hits = 0, heldSteps = 0, longestHold = 0;
  float maxRpm = 0, previousLoad = 1;
  for (int step = 0; step < 150; ++step) {
    // Read before the step, because each held step is judged by whether it brought the engine
    // closer to the target than it was.
    const float before = car.EngineRPM();
    RunFrames(1);
    maxRpm = std::max(maxRpm, car.EngineRPM());
    if (car.EngineLoad() == 0) {
      if (previousLoad != 0) ++hits;
      ++heldSteps;
      longestHold = std::max(longestHold, heldSteps);
      // Comparing distances rather than speeds lets the engine approach the target from either
      // side, but it must get strictly closer on every held step.
      EXPECT_LT(std::abs(car.EngineRPM() - car.Engine.TargetCutOffRPM), std::abs(before - car.Engine.TargetCutOffRPM))
          << "pulled towards " << car.Engine.TargetCutOffRPM << " at step " << step;
    } else {
      // Load is back, so the next hold is counted from zero and the longest hold is not a sum of
      // several.
      heldSteps = 0;
    }
    previousLoad = car.EngineLoad();
  }
  EXPECT_EQ(car.CurrentGear(), 0);
  EXPECT_GE(hits, 5);
  EXPECT_EQ(backfires, hits) << "one backfire per limiter hit";
  EXPECT_LT(maxRpm, car.Engine.CutOffRPM + 100) << "the limiter catches the engine right above the cut-off";
  // Rounded rather than truncated, so that a float quotient a hair under a whole number does not
  // lose a step; a hold of 0.1 s would make 5 steps.
  const int holdSteps = static_cast<int>(std::lround(car.Engine.CutOffTime / 0.02f));
  EXPECT_GE(longestHold, holdSteps);
  // One extra step is allowed because the timer may run out between two steps.
  EXPECT_LE(longestHold, holdSteps + 1);

  // The throttle is still fully open and the same subscriber is still counting, so the engine goes
  // on revving into the limiter and only the probability has changed.
  car.Engine.ProbabilityBackfire = 0;
  backfires = 0;
  RunSeconds(2);
  EXPECT_EQ(backfires, 0);
}

TEST_F(CarEngineTest, InNeutralTheHandBrakeKeepsTheEngineAtIdle) {
  CarController& car = SpawnCar("hatchback");
  car.Gearbox.AutomaticGearBox = false;
  // The last argument pulls the hand brake; with it on, even full throttle must leave the target
  // at the idle speed.
  Driver().Set(1, 0, 0, true);
  RunSeconds(1);
  EXPECT_FLOAT_EQ(car.TargetRPM(), car.Engine.MinRPM);
  EXPECT_NEAR(car.EngineRPM(), car.Engine.MinRPM, 1);
  // Leaving out the last argument also releases the hand brake, since Set writes its default of
  // false. At half throttle the target is (1000 + 1000) × 0.5 = 1000, so the engine has settled
  // once it turns at 1000.
  Driver().Set(0.5f, 0);
  RunSeconds(2);
  // Free revving towards (rpm + 1000) × throttle settles where rpm = 1000 × t / (1 - t).
  EXPECT_NEAR(car.EngineRPM(), 1000, 20);
}

TEST_F(CarEngineTest, BoostDrainsOneSecondPerSecondStopsAtZeroAndScalesTheTorque) {
  CarController& car = SpawnCar("sports");
  ASSERT_TRUE(car.Engine.EnableBoost);
  const float budget = car.Engine.BoostAmount;
  EXPECT_FLOAT_EQ(car.BoostAmount(), budget);
  // The torque at idle without boost is the reference. No pedal is pressed in this test, so the
  // engine speed stays put and the ratio taken below shows the effect of boost alone.
  const float plain = car.CurrentMotorTorque();

  Driver().BoostHeld = true;
  RunSeconds(1);
  EXPECT_TRUE(car.InBoost());
  EXPECT_NEAR(car.BoostAmount(), budget - 1, 1e-4f);
  EXPECT_NEAR(car.CurrentMotorTorque() / plain, 1 + car.Engine.BoostAdditionalPower, 1e-3f) << "same idle rpm";

  // The boost button stays held while control is blocked, so an unchanged amount can only come
  // from the block.
  car.SetBlockControl(true);
  RunSeconds(0.5f);
  EXPECT_FALSE(car.InBoost());
  EXPECT_NEAR(car.BoostAmount(), budget - 1, 1e-4f) << "blocked control does not boost";

  car.SetBlockControl(false);
  // One second of the budget is already spent, so running for the whole budget goes about a second
  // past empty. The exact comparison with zero then needs the amount to stop there and not go
  // below.
  RunSeconds(budget);
  EXPECT_EQ(car.BoostAmount(), 0.0f);
  EXPECT_FALSE(car.InBoost());
  car.ResetVehicle();
  EXPECT_EQ(car.BoostAmount(), 0.0f) << "a reset does not refill boost";
}

TEST_F(CarEngineTest, EngineDamageTakesTheThrottleAwayInProportion) {
  CarController& car = SpawnCar("hatchback");
  ASSERT_NE(car.EngineDamageableObject.Get(), nullptr);
  // The pedal stays at 0.8 for the whole test, so each later change in the acceleration comes from
  // the engine's health.
  Driver().Set(0.8f, 0);
  RunFrames(1);
  EXPECT_NEAR(car.CurrentAcceleration(), 0.8f, 1e-6f);
  // Damage of three quarters of the initial health leaves one quarter, and 0.8 × 0.25 = 0.2.
  car.EngineDamageableObject->SetDamage(car.EngineDamageableObject->InitHealth() * 0.75f);
  RunFrames(1);
  EXPECT_NEAR(car.CurrentAcceleration(), 0.2f, 1e-5f);
  car.EngineDamageableObject->Kill();
  RunFrames(1);
  EXPECT_EQ(car.CurrentAcceleration(), 0.0f);
}

// ---- gearbox ----

using CarGearboxTest = TorvanTest::CarTest;

TEST_F(CarGearboxTest, AShiftCutsTheDriveForItsTimeAndBlocksFurtherShifts) {
  CarController& car = SpawnCar("pickup");
  // The rest of the test counts exact gear changes, so it needs a car that shifts only on NextGear
  // and PrevGear.
  ASSERT_FALSE(car.Gearbox.AutomaticGearBox);
  std::vector<int> changes;
  car.OnChangeGearAction.Add([&](std::int32_t gear) { changes.push_back(gear); });

  Driver().Set(1, 0);
  car.NextGear();
  car.NextGear();  // ignored: the first shift is still in progress
  EXPECT_EQ(car.CurrentGear(), 1);
  EXPECT_TRUE(car.InChangeGear());
  // Truncated on purpose, unlike a rounded count: only steps that lie wholly inside the shift must
  // show zero torque. A shift of 0.25 s would give 12 steps, or 0.24 s.
  const int shiftSteps = static_cast<int>(car.Gearbox.ChangeUpGearTime / 0.02f);
  for (int step = 0; step < shiftSteps; ++step) {
    RunFrames(1);
    for (const auto& wheel : car.Wheels) EXPECT_EQ(wheel->WheelCollider()->MotorTorque(), 0.0f) << "step " << step;
  }
  // Two more steps make up for the truncation and take the timer past its end; with 0.25 s that is
  // 14 steps, or 0.28 s.
  RunFrames(2);
  EXPECT_FALSE(car.InChangeGear());
  EXPECT_GT(car.Wheels[0]->WheelCollider()->MotorTorque(), 0.0f) << "drive returns once the timer ends";
  // A single entry shows that the ignored second call raised no event either.
  EXPECT_EQ(changes, (std::vector<int>{1}));

  car.PrevGear();
  EXPECT_EQ(car.CurrentGear(), 0);
  // A call made during a shift is dropped, so each downshift waits out its time plus 0.04 s, two
  // steps, before the next one.
  RunSeconds(car.Gearbox.ChangeDownGearTime + 0.04f);
  car.PrevGear();
  EXPECT_EQ(car.CurrentGear(), -1);
  RunSeconds(car.Gearbox.ChangeDownGearTime + 0.04f);
  car.PrevGear();  // nothing below reverse
  EXPECT_EQ(car.CurrentGear(), -1);
  // The refused shift below reverse leaves no entry, so subscribers hear only of gears that were
  // really selected.
  EXPECT_EQ(changes, (std::vector<int>{1, 0, -1}));
}

TEST_F(CarGearboxTest, TopGearIsTheLastAndReverseWithoutAReverseGearDeliversNothing) {
  CarController& car = SpawnCar("pickup");
  const auto gears = static_cast<int>(car.Gearbox.GearsRatio.size());
  // Two calls more than there are gears, each after the previous shift has ended. With five gears
  // that is seven calls, and the last two must leave the car in fifth instead of running past the
  // list.
  for (int i = 0; i < gears + 2; ++i) {
    car.NextGear();
    RunSeconds(car.Gearbox.ChangeUpGearTime + 0.04f);
  }
  EXPECT_EQ(car.CurrentGear(), gears);
  // Gears count from 1 while the list counts from 0, so first gear reads entry 0. Reverse has a
  // negative ratio, and neutral and a gear past the last have a ratio of zero.
  EXPECT_NEAR(car.GearRatio(1), car.Gearbox.GearsRatio[0] * car.Gearbox.MainRatio, 1e-5f);
  EXPECT_NEAR(car.GearRatio(-1), -car.Gearbox.ReversGearRatio * car.Gearbox.MainRatio, 1e-5f);
  EXPECT_EQ(car.GearRatio(0), 0.0f);
  EXPECT_EQ(car.GearRatio(gears + 1), 0.0f);

  car.ResetVehicle();
  RunSeconds(2);
  // Clearing the flag does not stop the gear from being selected; it is the torque that must stay
  // at zero, even at full throttle.
  car.Gearbox.HasRGear = false;
  car.PrevGear();  // neutral still goes to reverse
  EXPECT_EQ(car.CurrentGear(), -1);
  Driver().Set(1, 0);
  RunSeconds(1);
  for (const auto& wheel : car.Wheels) EXPECT_EQ(wheel->WheelCollider()->MotorTorque(), 0.0f);
}

TEST_F(CarGearboxTest, AutomaticSelectsFirstOnThrottleReverseOnBrakeAndNeutralWhenBothAreReleased) {
  CarController& car = SpawnCar("hatchback");
  std::vector<int> changes;
  car.OnChangeGearAction.Add([&](std::int32_t gear) { changes.push_back(gear); });
  ASSERT_EQ(car.CurrentGear(), 0);

  Driver().Set(1, 0);
  RunFrames(1);
  EXPECT_EQ(car.CurrentGear(), 1);
  Driver().Set(0, 0);
  RunFrames(1);
  EXPECT_EQ(car.CurrentGear(), 0) << "released below 1 m/s";

  Driver().Set(0, 1);
  RunFrames(1);
  EXPECT_EQ(car.CurrentGear(), -1);
  RunSeconds(3);
  EXPECT_LT(ForwardKph(car), -5) << "the brake pedal drives it backwards";
  // The throttle value is 0 here, so this acceleration can come only from the fully pressed brake
  // pedal.
  EXPECT_GT(car.CurrentAcceleration(), 0.9f) << "pedals swap in reverse";

  // The throttle pedal now brakes; once the car stops rolling backwards, neutral.
  Driver().Set(1, 0);
  // Stops on the first step out of reverse. The throttle is still fully pressed, so running on
  // would let the gearbox select first and hide the neutral in between.
  RunUntil(5, [&] { return car.CurrentGear() != -1; });
  EXPECT_EQ(car.CurrentGear(), 0);
  EXPECT_EQ(changes, (std::vector<int>{1, 0, -1, 0}));
}

TEST_F(CarGearboxTest, AResetGivesNeutralAndIdleAfterTheResetSubscribersRan) {
  CarController& car = SpawnCar("hatchback");
  Driver().Set(1, 0);
  RunSeconds(2);
  ASSERT_GE(car.CurrentGear(), 1);
  // No gear has this number, reverse being the lowest at -1, so the check below also fails if the
  // subscriber never runs.
  int gearSeenByReset = -2;
  car.ResetVehicleAction.Add([&] { gearSeenByReset = car.CurrentGear(); });
  // Recorded only from here on, so the shifts made while pulling away do not appear in the list.
  std::vector<int> changes;
  car.OnChangeGearAction.Add([&](std::int32_t gear) { changes.push_back(gear); });
  car.ResetVehicle();
  // The subscriber still sees the driving gear, so code that reacts to a reset can read what the
  // car was doing before neutral is selected.
  EXPECT_GE(gearSeenByReset, 1);
  EXPECT_EQ(car.CurrentGear(), 0);
  EXPECT_EQ(car.EngineRPM(), car.Engine.MinRPM);
  EXPECT_EQ(changes, (std::vector<int>{0}));
  car.ResetVehicle();
  EXPECT_EQ(changes, (std::vector<int>{0})) << "no event for the same gear";
}

TEST_F(CarGearboxTest, AResetAt100KphLeavesTheCarStandingStillOnceItLands) {
  for (const char* name : {"hatchback", "sports", "pickup"}) {
    SCOPED_TRACE(name);
    // SpawnCar lays a strip and adds ground detection each time, so every car gets a new runtime
    // instead of a second set on top of the first.
    Fresh();
    CarController& car = SpawnCar(name);
    car.Gearbox.AutomaticGearBox = true;  // the pickup is manual; only the reset is tested here
    // ThrottleTo returns at least its limit when the speed is not reached, so a result below 25
    // proves the car got to 100 km/h.
    ASSERT_LT(ThrottleTo(car, 100, 25), 25);
    // With a pedal still pressed the automatic gearbox would pick a gear and drive off, and the
    // standstill check would mean nothing.
    Driver().Set(0, 0);
    car.ResetVehicle();
    // Checked before any frame runs: the reset itself has to stop the wheels, not friction after
    // landing.
    for (const auto& wheel : car.Wheels) EXPECT_EQ(wheel->RPM(), 0.0f) << wheel->GetSceneObject().Name;
    RunSeconds(4);
    EXPECT_TRUE(car.VehicleIsGrounded());
    EXPECT_LT(car.CurrentSpeed(), 0.05f) << "no creep after landing";
  }
}

// ---- driver ----

TEST_F(CarEngineTest, NonFiniteDriverValuesReadAsZeroWithOneErrorLine) {
  CarController& car = SpawnCar("hatchback");
  // Messages from spawning are dropped, so the counts below cover only what the driver's values
  // cause.
  _Log.Clear();
  Driver().Throttle = std::numeric_limits<float>::quiet_NaN();
  Driver().Steering = std::numeric_limits<float>::infinity();
  // Two bad fields are read over and over for a whole second, yet a single error line is allowed
  // in total, so the report must not repeat per step or per field.
  RunSeconds(1);
  EXPECT_EQ(car.CurrentAcceleration(), 0.0f);
  EXPECT_EQ(car.HorizontalControl(), 0.0f);
  EXPECT_EQ(car.CurrentGear(), 0);
  EXPECT_EQ(_Log.ErrorCountContaining("non-finite"), 1u);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("[Hatchback]"));
}

TEST_F(CarEngineTest, WithoutADriverOrWithBlockedControlTheCarCoasts) {
  CarController& car = SpawnCar("hatchback");
  Driver().Set(1, 1, 1, true);
  Driver().BoostHeld = true;
  car.SetBlockControl(true);
  RunSeconds(0.5f);
  EXPECT_EQ(car.CurrentAcceleration(), 0.0f);
  EXPECT_EQ(car.CurrentBrake(), 0.0f);
  EXPECT_FALSE(car.InHandBrake());
  EXPECT_EQ(car.HorizontalControl(), 0.0f);
  car.SetBlockControl(false);
  // The block is lifted first, so from here the missing driver alone has to yield zero, although
  // the old one still holds every control down.
  car.SetCarControl(nullptr);
  RunSeconds(0.5f);
  EXPECT_EQ(car.CurrentAcceleration(), 0.0f);
  EXPECT_EQ(car.CurrentGear(), 0);
}

// ---- authoring checks ----

TEST_F(CarEngineTest, AbsurdWheelAndCarNumbersAreClampedWithOneLineNamingTheObjectAndField) {
  using Engine::SceneObject;
  // Each case spoils one field of the loaded template. Line is only the part of the message that
  // must appear; where it ends in "clamped to", the limit itself is left open.
  const struct {
    const char* Object;  // "" for the car itself
    std::function<void(SceneObject&)> Spoil;
    const char* Line;
  } cases[] = {
      {"WheelFL", [](SceneObject& o) { o.GetComponent<Engine::WheelCollider>()->Suspension.Spring = 1e30f; },
       "[Hatchback/WheelFL] Wheel: WheelCollider.Suspension.Spring 1e+30 clamped to"},
      {"WheelRL", [](SceneObject& o) { o.GetComponent<Engine::WheelCollider>()->Suspension.TargetPosition = 1e30f; },
       "[Hatchback/WheelRL] Wheel: WheelCollider.Suspension.TargetPosition 1e+30 clamped to 1"},
      {"WheelFR", [](SceneObject& o) { o.GetComponent<Torvan::Wheel>()->AntiRollBar = 1e30f; },
       "[Hatchback/WheelFR] Wheel: AntiRollBar 1e+30 clamped to 1"},
      {"WheelRR", [](SceneObject& o) { o.GetComponent<Engine::WheelCollider>()->Radius = 1e30f; },
       "[Hatchback/WheelRR] Wheel: WheelCollider.Radius 1e+30 clamped to"},
      {"WheelFL", [](SceneObject& o) { o.GetComponent<Torvan::Wheel>()->MaxBrakeTorque = -1e30f; },
       "[Hatchback/WheelFL] Wheel: MaxBrakeTorque -1e+30 clamped to 0"},
      {"", [](SceneObject& o) { o.GetComponent<CarController>()->Engine.MaxMotorTorque = 1e30f; },
       "[Hatchback] CarController: Engine.MaxMotorTorque 1e+30 clamped to"},
      {"", [](SceneObject& o) { o.GetComponent<CarController>()->Gearbox.GearsRatio[0] = 1e30f; },
       "[Hatchback] CarController: Gearbox.GearsRatio[0] 1e+30 clamped to"},
      {"", [](SceneObject& o) { o.GetComponent<CarController>()->Steer.MaxSteerAngle = 1e30f; },
       "[Hatchback] CarController: Steer.MaxSteerAngle 1e+30 clamped to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    // The spoiled value lives in the loaded template, so each case needs a new runtime to begin
    // with unspoiled content.
    Fresh();
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/cars/hatchback");
    ASSERT_NE(tpl, nullptr);
    // Wheels are looked up by name below the root; a case for the car itself spoils the root's own
    // components.
    Engine::Transform* target = *c.Object ? tpl->Root()->GetTransform().Find(c.Object) : &tpl->Root()->GetTransform();
    ASSERT_NE(target, nullptr);
    // Done before SpawnCar, which loads the same template path and clones it with the spoiled
    // value in place.
    c.Spoil(target->GetSceneObject());
    _Log.Clear();
    CarController& car = SpawnCar("hatchback");
    EXPECT_EQ(_Log.Errors().size(), 1u);
    // The check can fail with no error logged at all, so front() is called only when the list has
    // an entry.
    EXPECT_TRUE(_Log.HasError(c.Line)) << (_Log.Errors().empty() ? "" : _Log.Errors().front());
    // Clamped to the edge of its range the car may be odd, but it stays in this world.
    Driver().Set(1, 0, 0.5f);
    RunSeconds(3);
    EXPECT_TRUE(std::isfinite(glm::length(car.GetTransform().Position())));
    EXPECT_LT(car.CurrentSpeed(), 100.0f);
  }
}

// Builds its cars as JSON text so that each can lack exactly one thing. The name serves as both
// the root's name and the first part of the Wheels and COM paths, so the two must agree for the
// car to find its own children.
class CarRefusalTest : public TorvanTest::SceneTest {
 protected:
  /// A one-wheeled car template; `curve`, `gears` and `drive` say what it has.
  std::string CarTemplate(const std::string& name, bool curve, bool gears, bool drive) {
    const std::string engine = curve ? R"("Engine": {"MotorTorqueFromRpmCurve": [[0, 1], [7, 1]]})" : R"("Engine": {})";
    const std::string gearbox = gears ? R"("Gearbox": {"GearsRatio": [3, 2], "MainRatio": 4})" : R"("Gearbox": {"MainRatio": 4})";
    return R"({"type": "Template", "root": {"name": ")" + name + R"(", "components": [
      {"type": "Rigidbody", "Mass": 800},
      {"type": "BoxCollider", "Center": [0, 0.6, 0], "Size": [1.6, 0.6, 3.6]},
      {"type": "CarController", "Wheels": ["/)" + name + R"(/Wheel"], "COM": "/)" + name + R"(/COM", )" +
           engine + ", " + gearbox + R"(}],
      "children": [
        {"name": "COM", "position": [0, 0.4, 0]},
        {"name": "Wheel", "position": [0, 0.5, 0], "components": [
          {"type": "WheelCollider", "Radius": 0.3},
          {"type": "Wheel", "DriveWheel": )" + (drive ? "true" : "false") + R"(, "MaxBrakeTorque": 500}]}]}})";
  }
};

TEST_F(CarRefusalTest, ACarWithoutTorqueCurveGearsOrDrivenWheelIsRefusedWithOneLineAndStaysStill) {
  const struct {
    const char* Name;
    bool Curve, Gears, Drive;
    const char* Reason;
  } cases[] = {
      {"NoCurve", false, true, true, "no torque curve"},
      {"NoGears", true, false, true, "no gears"},
      {"NoDrive", true, true, false, "no driven wheel"},
  };
  for (const auto& c : cases) {
    // All templates are written before Restart, so that the runtime the cars are loaded in starts
    // with them in its content.
    WriteContent(std::string("templates/") + c.Name, CarTemplate(c.Name, c.Curve, c.Gears, c.Drive));
  }
  WriteContent("templates/Good", CarTemplate("Good", true, true, true));
  Restart();
  GetScene().CreateObject("GroundDetection").AddComponent<Torvan::GroundDetection>();
  for (const auto& c : cases) {
    _Log.Clear();
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>(std::string("templates/") + c.Name);
    ASSERT_NE(tpl, nullptr) << c.Name;
    Engine::SceneObject* clone = GetScene().Instantiate(*tpl->Root(), glm::vec3(0, 0.3f, 0), glm::quat(1, 0, 0, 0));
    auto* car = clone->GetComponent<CarController>();
    auto* driver = clone->AddComponent<TorvanTest::ScriptedDriver>();
    car->SetCarControl(driver);
    driver->Set(1, 0);
    // Throttle and an explicit upshift together: a refused car must ignore both, staying in
    // neutral with no torque at its wheel.
    car->NextGear();
    RunSeconds(0.5f);
    EXPECT_FALSE(car->IsDrivable()) << c.Name;
    // Counted after half a second of steps, so a refusal repeated on each step would fail here.
    EXPECT_EQ(_Log.Errors().size(), 1u) << c.Name;
    EXPECT_EQ(_Log.ErrorCountContaining(std::string("[") + c.Name + "] CarController refused"), 1u) << c.Name;
    EXPECT_TRUE(_Log.HasError(c.Reason)) << c.Name;
    EXPECT_EQ(car->CurrentGear(), 0) << c.Name;
    EXPECT_EQ(car->Wheels[0]->WheelCollider()->MotorTorque(), 0.0f) << c.Name;
    // The next case spawns at the same place, so this clone has to be gone first.
    GetScene().Destroy(*clone);
    RunFrames(1);
  }
  _Log.Clear();
  auto* good = RuntimeRef().Assets().Load<Engine::Template>("templates/Good");
  // The same template with nothing left out is accepted, which shows that the refusals above come
  // from the missing part and not from the rest of the JSON.
  auto* car = GetScene().Instantiate(*good->Root(), glm::vec3(0), glm::quat(1, 0, 0, 0))->GetComponent<CarController>();
  EXPECT_TRUE(car->IsDrivable());
  EXPECT_FALSE(_Log.HasError("refused"));
}

}  // namespace
