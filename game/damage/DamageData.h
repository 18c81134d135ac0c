#pragma once
// One contact of an accepted collision as the deformation applies it, and what the diagnostics keep of it.

#include <glm/vec3.hpp>

namespace Torvan {

/// Copied by value; raised unchanged through VehicleDamageController::OnDamageAction.
struct DamageData {
  /// World-space contact point, m.
  glm::vec3 DamagePoint{0};
  /// World-space force of the hit: the relative velocity (m/s) or the scaled impulse; any length,
  /// limited to MaxCollisionMagnitude when applied.
  glm::vec3 DamageForce{0};
  /// World-space contact normal (or the impulse direction); unit length or zero.
  glm::vec3 SurfaceNormal{0};
  /// 0..1, weakening for light colliding bodies (1 for static, kinematic or heavy ones).
  float MassFactor = 1.0f;
};

/// One slot of the diagnostics ring of the last contacts, all in world space.
struct GizmoData {
  glm::vec3 ContactPoint{0};
  glm::vec3 Normal{0};
  glm::vec3 Force{0};
};

}  // namespace Torvan
