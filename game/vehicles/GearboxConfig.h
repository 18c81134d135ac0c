#pragma once
// The tuned gearbox of one car: ratios, shift times, automatic or manual.

#include <vector>

#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

class FieldRanges;

/// Authored per car (CarController::Gearbox). A car needs at least one forward gear and a
/// final drive above 0; without them it is refused when it is created.
struct GearboxConfig {
  /// s without drive after an upshift, >= 0.
  float ChangeUpGearTime = 0.3f;
  /// s without drive after a downshift, >= 0.
  float ChangeDownGearTime = 0.2f;
  /// The car shifts by itself (and reverses on the brake pedal from rest).
  bool AutomaticGearBox = true;
  /// Forward gear ratios, first gear first, each > 0. Required.
  std::vector<float> GearsRatio;
  /// Final drive ratio, > 0. Required.
  float MainRatio = 0;
  /// A reverse gear exists.
  bool HasRGear = true;
  /// Reverse gear ratio as a positive number.
  float ReversGearRatio = 0;

  void Reflect(Engine::FieldVisitor& v);
  /// Clamps shift times into 0..5 s and ratios into 0.01..50, noting each change. Ratios that are
  /// not above 0 or not finite are left for the car's refusal.
  void ClampRanges(FieldRanges& ranges);
};

}  // namespace Torvan
