#pragma once
// The speed and rev needles of a car's modelled interior dashboard.

#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"
#include "damage/DamageableObject.h"

namespace Torvan {

class CarController;

/// Placed on the dashboard inside a car's model. The dashboard can itself be broken: a dead
/// dashboard's needles stay where they were. Without a car above it, it logs "Car in parent
/// not found" on its first frame and removes its object.
class DashboardInsideCar : public DamageableObject {
 public:
  // ---- authored ----
  Engine::Handle<Engine::Transform> SpeedArrow;  ///< speed needle, turned about its local z
  float MaxSpeed = 280;       ///< m/s at full deflection, >= 0 (0 keeps the needle at MinSpeedAngle)
  float MinSpeedAngle = 30;   ///< degrees about local z at standstill
  float MaxSpeedAngle = 240;  ///< degrees about local z at MaxSpeed
  Engine::Handle<Engine::Transform> RPMArrow;  ///< rev needle, turned about its local z
  float MinRPMAngle = 30;   ///< degrees about local z at 0 rpm
  float MaxRPMAngle = 240;  ///< degrees about local z at the engine's MaxRPM

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  /// Both needles go back to their minimum angles.
  void OnDisable() override;

  /// The car found on this object or its parents on the first frame.
  CarController* Car() const { return _Car.Get(); }
  /// The angle between `minAngle` and `maxAngle` for `value` out of `maxValue` (clamped; a
  /// maxValue of 0 or less, or NaN, gives minAngle).
  static float NeedleAngle(float value, float maxValue, float minAngle, float maxAngle);

 private:
  Engine::Handle<CarController> _Car;
};

}  // namespace Torvan
