#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Data/Asset.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Registration.h"
#include "game/vehicles/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/ICarControl.h"

namespace {

/// A computer driver's stand-in. At its own step it notes whether the car has already read its
/// controls in this step, and whether every wheel has stepped (a wheel's step overwrites the
/// tyre stiffness the test marks before each step).
class DriverProbe : public Engine::Component, public Torvan::ICarControl {
 public:
  static constexpr float NotStepped = -1;
  std::vector<Torvan::Wheel*> Wheels;
  int Steps = 0;
  int StepsAfterTheCar = 0;
  int StepsAfterTheWheels = 0;

  float Acceleration() const override {
    _ReadInStep = GetScene().GetRuntime().GetTime().FixedStepCount;
    return 0;
  }
  float BrakeReverse() const override { return 0; }
  float Horizontal() const override { return 0; }
  float Pitch() const override { return 0; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }

  void OnPhysicsStep() override {
    ++Steps;
    if (_ReadInStep == GetScene().GetRuntime().GetTime().FixedStepCount) ++StepsAfterTheCar;
    bool wheelsStepped = !Wheels.empty();
    for (Torvan::Wheel* wheel : Wheels) wheelsStepped &= wheel->WheelCollider()->ForwardFriction.Stiffness != NotStepped;
    if (wheelsStepped) ++StepsAfterTheWheels;
  }

 private:
  mutable std::uint64_t _ReadInStep = 0;
};

class StepPhasesTest : public TorvanTest::VehicleTest {};

TEST_F(StepPhasesTest, ADriverCreatedBeforeTheWheelsStepsAfterTheCarAndTheWheels) {
  Engine::TypeRegistry::Instance().RegisterComponent<DriverProbe>("DriverProbe", Torvan::StepPhases::Drivers);
  AddGroundDetection();
  AddFloor();
  // Built asleep so the driver on the car's root is created after the car but before its wheels.
  Engine::SceneObject& holder = GetScene().CreateObject("Holder");
  holder.SetActive(false);
  auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/cars/hatchback");
  ASSERT_NE(tpl, nullptr);
  Engine::SceneObject* car = GetScene().Instantiate(*tpl->Root(), &holder.GetTransform());
  auto* driver = car->AddComponent<DriverProbe>();
  holder.SetActive(true);
  auto* controller = car->GetComponent<Torvan::CarController>();
  controller->SetCarControl(driver);
  driver->Wheels = WheelsOf(*controller);
  ASSERT_EQ(driver->Wheels.size(), 4u);

  for (int step = 0; step < 5; ++step) {
    for (Torvan::Wheel* wheel : driver->Wheels) wheel->WheelCollider()->ForwardFriction.Stiffness = DriverProbe::NotStepped;
    RuntimeRef().FixedStep();
  }
  EXPECT_EQ(driver->Steps, 5);
  EXPECT_EQ(driver->StepsAfterTheCar, 5);
  EXPECT_EQ(driver->StepsAfterTheWheels, 5);
}

}  // namespace
