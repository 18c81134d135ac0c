#pragma once
// The tuned engine of one car: torque curve, rev range and limiter, turbo, boost, shift points.

#include "Engine/Core/Curve.h"
#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

class FieldRanges;

/// Authored per car (CarController::Engine); a new record holds the defaults below. The torque
/// curve has no default: a car without one is refused when it is created.
struct EngineConfig {
  /// N·m-like factor, > 0: the engine's torque at curve value 1, shared equally by the driven wheels.
  float MaxMotorTorque = 150;
  /// Torque factor (about 0..1) by engine speed in thousands of rev/min. Required.
  Engine::Curve MotorTorqueFromRpmCurve;
  /// rev/min, upper clamp of the target engine speed.
  float MaxRPM = 7000;
  /// rev/min, idle: lower clamp of the target engine speed.
  float MinRPM = 700;
  /// 1/s, rate the engine speed follows its target when revving up under throttle; also the
  /// limiter's pull-down rate.
  float RPMEngineToRPMWheelsFast = 15;
  /// 1/s, rate the engine speed follows its target otherwise.
  float RPMEngineToRPMWheelsSlow = 4;
  /// rev/min at which the rev limiter cuts in.
  float CutOffRPM = 6800;
  /// rev/min the limiter pulls the engine down to.
  float TargetCutOffRPM = 6400;
  /// s the limiter stays engaged, >= 0.
  float CutOffTime = 0.1f;
  /// Simulate a turbo.
  bool EnableTurbo = false;
  /// Turbo spool-up rate factor, 1/s at full engine speed.
  float TurboIncreaseSpeed = 3;
  /// 1/s, turbo spool-down rate.
  float TurboDecreaseSpeed = 10;
  /// Extra torque share at full turbo pressure (0.2 = +20 %).
  float TurboAdditionalTorque = 0.2f;
  /// Boost can be used.
  bool EnableBoost = false;
  /// s of boost for the life of the car, >= 0 (never refilled).
  float BoostAmount = 2;
  /// Extra torque share while boosting (1 = double torque).
  float BoostAdditionalPower = 1;
  /// 0..1, chance of a backfire at each limiter hit and each upshift.
  float ProbabilityBackfire = 0.2f;
  /// rev/min at which the automatic gearbox shifts up.
  float RPMToNextGear = 6500;
  /// rev/min of hysteresis below RPMToNextGear before the automatic gearbox shifts down.
  float RPMToPrevGearDiff = 500;

  void Reflect(Engine::FieldVisitor& v);
  /// Clamps every number into its sane range (torque 0..100000, engine speeds 0..30000 rev/min
  /// with MaxRPM >= MinRPM and TargetCutOffRPM <= CutOffRPM, rates 0..1000 /s, shares 0..10,
  /// probability 0..1, boost 0..3600 s, torque curve values 0..10), noting each change.
  void ClampRanges(FieldRanges& ranges);
};

}  // namespace Torvan
