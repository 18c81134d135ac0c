#pragma once
// The tuned lean, rider and crash settings of one motorbike.

#include "Engine/Core/Curve.h"
#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

class FieldRanges;

/// Authored per bike (BikeController::Bike); a new record holds the defaults below. Both curves
/// are required data: a bike missing one logs it at creation and that curve reads as 0 (no lean,
/// no roll rate: the bike is held as it stands).
struct BikeConfig {
  /// Degrees of wanted lean by speed (m/s) × steering share (-1..1 of the lock the speed allows);
  /// positive leans left, so a curve for a bike that leans into its turns falls through 0.
  Engine::Curve SpeedRollAngle;
  /// Largest roll rate (rad/s, >= 0) by |lean error| in degrees.
  Engine::Curve RollAngualrLimit;
  /// m of height between the wheels at which the rider's weight shift is fully cancelled, > 0.
  float MaxHeightDiffWheelsForChangeCom = 1;
  /// rad/s of pitch rate added per physics step per unit of pitch input while airborne.
  float MaxPitchAngularInAir = 0.02f;
  /// rad/s of yaw rate added per physics step per unit of steering while the front wheel is up.
  float MaxYawAngularInAir = 0.02f;
  /// m/s of backward speed on the ground that counts as a crash, >= 0.
  float MaxReverseSpeedForCrash = 5;
  /// (m/s)² of change of the bike's local velocity within one step that counts as a crash, >= 0.
  float MaxSqrGForceForCrash = 100;
  /// m/s of walking-back speed at full reverse input, >= 0.
  float TargetReverseSpeed = 3;

  void Reflect(Engine::FieldVisitor& v);
  /// Clamps every number into its sane range (lean curve ±90 degrees, roll-rate curve 0..100
  /// rad/s, air rates 0..1, speeds 0..100 m/s, height 0.01..10 m, crash threshold 0..1e6),
  /// noting each change.
  void ClampRanges(FieldRanges& ranges);
};

}  // namespace Torvan
