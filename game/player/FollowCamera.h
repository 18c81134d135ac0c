#pragma once
// A plain chase camera for the player template: trails the bound vehicle from behind and above,
// smoothed. It stands in for the camera rig with presets until that rig exists.

#include <glm/vec3.hpp>

#include "player/InitializePlayer.h"

namespace Torvan {

/// Sits on the player's camera object. After all frame updates it moves its object towards a
/// point Distance behind the vehicle (along the vehicle's heading on the ground plane) and
/// Height above it, and looks at the vehicle LookHeight above its origin. Unbound it stays put.
class FollowCamera : public InitializePlayer {
 public:
  // ---- authored ----
  /// m behind the vehicle, >= 0.
  float Distance = 6.5f;
  /// m above the vehicle's origin.
  float Height = 2.4f;
  /// m above the vehicle's origin that the camera looks at.
  float LookHeight = 1.0f;
  /// 1/s, how fast the camera closes on its goal (blend factor rate × frame time, clamped to 0..1).
  float FollowSpeed = 6.0f;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Binds, then jumps straight to the goal so a new car is not approached from afar.
  bool Initialize(VehicleController* vehicle) override;
  void OnAfterUpdate() override;

 private:
  /// The point the camera heads for; keeps the last heading while the vehicle points straight up or down.
  glm::vec3 Goal(const VehicleController& vehicle);
  void LookAtVehicle(const VehicleController& vehicle);

  glm::vec3 _Heading{0, 0, 1};
};

}  // namespace Torvan
