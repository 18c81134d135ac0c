/*
 * Checks the downforce component in three steps: the speed factor as plain arithmetic, its effect
 * on a vehicle's vertical speed, and its removal when the object has no vehicle.
 */
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "vehicles/AerodynamicForce.h"

using Torvan::AerodynamicForce;

namespace {

TEST(AerodynamicForceArithmeticTest, TheForceGrowsWithSpeedUpToTheMaximum) {
  // The factor is the speed divided by the maximum, held at 1 above it: 50 of 100 gives 0.5 and
  // 150 of 100 gives 1. A maximum of zero must not lead to a division by zero: at rest the factor
  // is 0, and with any speed it is 1.
  const struct {
    float Speed, MaxSpeed, Factor;
  } cases[] = {{0, 100, 0}, {50, 100, 0.5f}, {100, 100, 1}, {150, 100, 1}, {0, 0, 0}, {5, 0, 1}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(AerodynamicForce::SpeedFactor(c.Speed, c.MaxSpeed), c.Factor) << c.Speed;
}

using AerodynamicForceTest = TorvanTest::FloatingVehicleTest;

TEST_F(AerodynamicForceTest, ItPressesTheVehicleDownInProportionToItsSpeed) {
  Torvan::VehicleController& vehicle = Spawn({0, 5, 0});
  auto* force = vehicle.GetSceneObject().AddComponent<AerodynamicForce>();
  // The component finds its vehicle by itself, and this frame gives it the chance to.
  RunFrames(1);
  ASSERT_EQ(force->Vehicle.Get(), &vehicle);
  // 1000 kg: -1000 N at full effect takes 0.02 m/s off the vertical speed per 0.02 s step.
  const struct {
    float Speed, VerticalChange;
  } cases[] = {{0, 0}, {50, -0.01f}, {150, -0.02f}};
  // At 50 the force is half, 500 N on 1000 kg, which is 0.5 m/s² and takes 0.01 m/s off in one
  // step. At 150 it is capped, so the change is 0.02 and not 0.03.
  for (const auto& c : cases) {
    Move(vehicle, {0, 0, c.Speed});
    Move(vehicle, {0, 0, c.Speed});  // the first step measured the speed the force now uses
    EXPECT_NEAR(vehicle.RB()->Velocity().y, c.VerticalChange, 1e-4f) << c.Speed;
  }
}

TEST_F(AerodynamicForceTest, WithoutAVehicleItLogsAndRemovesItself) {
  Engine::SceneObject& kite = GetScene().CreateObject("Kite");
  kite.AddComponent<AerodynamicForce>();
  RunFrames(2);
  EXPECT_EQ(_Log.ErrorCountContaining("VehicleController not found"), 1u);
  // Just the component goes; the kite itself stays and can still be asked for it.
  EXPECT_EQ(kite.GetComponent<AerodynamicForce>(), nullptr);
}

}  // namespace
