#pragma once
// The tuned steering and driver aids of one car.

#include "Engine/Core/Curve.h"
#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

class FieldRanges;

/// Authored per car (CarController::Steer); a new record holds the defaults below. Every curve
/// is required data: a car missing one logs it at creation and that curve reads as 0.
struct SteerConfig {
  /// Degrees of steer angle at full lock, > 0.
  float MaxSteerAngle = 25;
  /// Reduce the lock with speed through SteerLimitCurve.
  bool EnableSteerLimit = true;
  /// Lock factor (0..1) by CurrentSpeed in m/s.
  Engine::Curve SteerLimitCurve;
  /// Degrees per second of steering rate by |VelocityAngle − steer angle| (degrees), while
  /// steering towards the direction of travel.
  Engine::Curve SteerChangeSpeedToVelocity;
  /// Degrees per second by the same argument, while steering away from it during a slide.
  Engine::Curve SteerChangeSpeedFromVelocity;
  /// Degrees of slide angle up to which the assist works.
  float MaxVelocityAngleForHelp = 120;
  /// m/s above which the assist works.
  float MinSpeedForHelp = 1.5f;
  /// 0..1, automatic counter-steer in degrees per degree of slide angle.
  float HelpDriftIntensity = 0.8f;
  /// Yaw-rate help (rad/s added per step at full input) by −|yaw rate| (rad/s) with the hand
  /// brake; at +|yaw rate| it gives a fifth of the yaw rate for turning on the spot.
  Engine::Curve HandBrakeAngularHelpCurve;
  /// Yaw-rate help against a slide (rad/s added per step at full input) by the yaw rate into
  /// the slide (rad/s).
  Engine::Curve DriftResistanceCurve;
  /// m/s at which the yaw help reaches full strength, > 0.
  float MaxSpeedForMaxAngularHelp = 20;
  /// 0..1 anti-lock strength, 0 = off.
  float ABS = 0;
  /// 0..1 traction-control strength, 0 = off.
  float TCS = 0;

  void Reflect(Engine::FieldVisitor& v);
  /// Clamps every number into its sane range (lock 0..80 degrees, slide angle 0..180 degrees,
  /// speeds 0..200 m/s, shares and aids 0..1, lock curve 0..1, rate curves 0..10000 degrees/s,
  /// yaw-help curves -10..10 rad/s), noting each change.
  void ClampRanges(FieldRanges& ranges);
};

}  // namespace Torvan
