// Whole-car scenarios a player feels: locking brakes, holding a circle, recovering a slide.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "CarControllerFixture.h"
#include "Engine/Physics/Rigidbody.h"
#include "vehicles/Wheel.h"

using Torvan::CarController;

namespace {

// Degrees about the vertical axis, taken from the forward direction on the ground plane: 0 along
// +z, 90 along +x.
float Heading(const CarController& car) {
  const glm::vec3 f = car.GetTransform().Forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

struct BrakedStop {
  float HeadingChange = 0;    // degrees turned while braking with the wheel half turned
  float MaxDrivenSlip = 0;    // largest ForwardSlipNormalized of a driven wheel
  // Stays true once the ABS has worked in any step of the stop, even if it is off again at the
  // end.
  bool AbsSeen = false;
};

class CarScenarioTest : public TorvanTest::CarTest {
 protected:
  BrakedStop BrakeAndSteerFrom100(CarController& car);
};

BrakedStop CarScenarioTest::BrakeAndSteerFrom100(CarController& car) {
  // ThrottleTo gives the seconds it took, so a result below the limit of 25 means that the car did
  // reach 100.
  EXPECT_LT(ThrottleTo(car, 100, 25), 25);
  BrakedStop stop;
  const float start = Heading(car);
  Driver().Set(0, 1, 0.5f);
  // The condition also does the measuring: it samples ABS and slip on every call before deciding
  // whether the car has stopped. The run ends below 0.5 km/h or after 10 seconds.
  RunUntil(10, [&] {
    stop.AbsSeen = stop.AbsSeen || car.ABSIsActive();
    for (const auto& wheel : car.Wheels) {
      if (wheel->DriveWheel) stop.MaxDrivenSlip = std::max(stop.MaxDrivenSlip, wheel->ForwardSlipNormalized());
    }
    return ForwardKph(car) < 0.5f;
  });
  stop.HeadingChange = std::abs(Heading(car) - start);
  return stop;
}

TEST_F(CarScenarioTest, WithAbsTheCarSteersWhileBrakingWithoutItTheDrivenWheelsLock) {
  CarController& withAbs = SpawnCar("hatchback");
  withAbs.Steer.ABS = 1;
  // The result is kept by value, so it outlives this car and can be compared after Fresh and the
  // second run.
  const BrakedStop abs = BrakeAndSteerFrom100(withAbs);
  Fresh();
  CarController& withoutAbs = SpawnCar("hatchback");
  withoutAbs.Steer.ABS = 0;
  const BrakedStop locked = BrakeAndSteerFrom100(withoutAbs);

  EXPECT_TRUE(abs.AbsSeen);
  EXPECT_FALSE(locked.AbsSeen);
  EXPECT_GT(locked.MaxDrivenSlip, 1.0f) << "forward slip beyond the extremum: the wheels lock";
  // The factor makes this more than a plain comparison: if the locked car turns 10 degrees, the
  // one with ABS must turn more than 20.
  EXPECT_GT(abs.HeadingChange, 2 * locked.HeadingChange) << "locked front wheels barely steer";
}

TEST_F(CarScenarioTest, HoldingTheSkidPadCircleAtASteadyThrottleDoesNotSpinTheCar) {
  for (const char* name : {"hatchback", "sports"}) {
    SCOPED_TRACE(name);
    Fresh();
    CarController& car = SpawnCar(name);
    // The centre lies 20 m to the right of the spawn point, so the car starts on the circle, and
    // lastRadius starts at 20 to match. Otherwise the first step would show a false jump in
    // radius.
    const glm::vec3 centre = car.GetTransform().Position() + car.GetTransform().Right() * 20.0f;
    float maxSlide = 0, maxRadiusError = 0, elapsed = 0, lastRadius = 20;
    RunUntil(20, [&] {
      // A driver holding a 40 m circle to the right: steer by the radius error.
      const float radius = glm::length(glm::vec2(car.GetTransform().Position().x - centre.x,
                                                 car.GetTransform().Position().z - centre.z));
      const float dt = RuntimeRef().GetTime().FixedDeltaTime;
      const float widening = (radius - lastRadius) / dt;
      lastRadius = radius;
      // The throttle stays at a quarter and only the steering reacts. At a steady radius of 22 m
      // it is 0.4 + 0.15 * 2 = 0.7; widening by 1 m/s as well adds 0.4, and the 1.1 is cut to full
      // lock. The widening term acts before the error has grown.
      Driver().Set(0.25f, 0, std::clamp(0.4f + 0.15f * (radius - 20.0f) + 0.4f * widening, -1.0f, 1.0f));
      elapsed += dt;
      // The first 5 seconds, when the car is still getting up to speed, are left out of the
      // maxima.
      if (elapsed > 5) {
        maxSlide = std::max(maxSlide, std::abs(car.VelocityAngle()));
        maxRadiusError = std::max(maxRadiusError, std::abs(radius - 20.0f));
      }
      // Never done early, so the circle is held for the full 20 seconds.
      return false;
    });
    EXPECT_LT(maxSlide, 25.0f);
    EXPECT_LT(maxRadiusError, 8.0f) << "understeer at the limit may widen the circle a little";
    EXPECT_GT(car.CurrentSpeed(), 8.0f) << "it kept going round";
  }
}

TEST_F(CarScenarioTest, AHandBrakeTurnAt60KphSlidesAndTheCounterSteerAssistBringsItBack) {
  for (const char* name : {"hatchback", "sports"}) {
    SCOPED_TRACE(name);
    Fresh();
    CarController& car = SpawnCar(name);
    ASSERT_LT(ThrottleTo(car, 60, 15), 15);
    // Full steering to the right with the hand brake on and no throttle, to break the rear loose.
    Driver().Set(0, 0, 1, true);
    ASSERT_LT(RunUntil(3, [&] { return std::abs(car.VelocityAngle()) > 30; }), 3) << "the slide never reached 30°";
    float worst = 0;
    const float back = RunUntil(4, [&] {
      // The player lets go of the hand brake and steers into the slide until it is caught.
      const float slide = car.VelocityAngle();
      // The steering takes the sign of the slide angle: at -20 degrees it is full left, at 12 it
      // is straight. Letting go at 15, before the slide counts as caught at 10, leaves the last
      // part to the car.
      Driver().Set(0.3f, 0, std::abs(slide) > 15 ? (slide < 0 ? -1.0f : 1.0f) : 0.0f);
      worst = std::max(worst, std::abs(slide));
      return std::abs(slide) < 10;
    });
    // The run may last 4 seconds but must end within 3, so a slide that is never caught fails
    // here.
    EXPECT_LT(back, 3.0f);
    EXPECT_LT(worst, 90.0f) << "it spun instead";
  }
}

}  // namespace
