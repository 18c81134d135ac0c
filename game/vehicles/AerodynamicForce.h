#pragma once
// Downforce (and optional push) on a vehicle that grows with its speed.

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {

class VehicleController;

/// Place it where the force acts; its local axes give the force's direction. Without a vehicle
/// on its object or an ancestor it logs "VehicleController not found" and removes itself.
class AerodynamicForce : public Engine::Component {
 public:
  /// N along the component's local forward axis at full effect.
  float MaxForvardForce = 0;
  /// N along the component's local up axis at full effect (negative presses down).
  float MaxUpForce = -1000;
  /// m/s at which the full force is reached, > 0 (0 or less: full force at any speed above 0).
  float MaxSpeed = 100;
  /// The vehicle it acts on; found on the first frame (nearest on this object or its ancestors).
  Engine::Handle<VehicleController> Vehicle;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  /// Applies the force × Clamp(speed / MaxSpeed) at the component's position.
  void OnPhysicsStep() override;

  /// 0..1 share of the full force at `speed` m/s.
  static float SpeedFactor(float speed, float maxSpeed);
};

}  // namespace Torvan
