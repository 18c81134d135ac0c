#pragma once
// One authored hinge set-up of a detachable part, and what it makes of the engine's hinge.

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "Engine/Physics/Joint.h"
#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

/// Positions and directions in the part's local space, angles in degrees.
struct PartJoint {
  /// m, hinge point on the part.
  glm::vec3 hingeAnchor{0};
  /// Hinge axis; any length but zero. Required: a zero or non-finite axis refuses the part.
  glm::vec3 hingeAxis{0};
  /// Limit the swing to minLimit..maxLimit degrees.
  bool useLimits = false;
  float minLimit = 0;  ///< degrees
  float maxLimit = 0;  ///< degrees
  /// 0..1, bounce at the limits.
  float bounciness = 0;
  /// Spring the hinge towards springTargetPosition.
  bool useSpring = false;
  /// Degrees, target angle at rest, or when moving against carDirection.
  float springTargetPosition = 0;
  /// Spring strength at rest (N·m per radian off the target).
  float springForce = 0;
  /// Spring damping (N·m per rad/s).
  float springDamper = 0;
  /// The vehicle's speed bends the part (airflow) and, held above maxDetachSpeed, tears it off.
  bool UseDetachSpeed = false;
  /// Degrees, target angle when moving along carDirection (or standing).
  float springTargetPositionMaxSpeed = 0;
  /// Spring strength at maxDetachSpeed; in between it blends linearly from springForce.
  float springForceMaxSpeed = 0;
  /// m/s of full airflow effect; above it the tear-off timer runs. 0 gives no airflow blend.
  float maxDetachSpeed = 0;
  /// +1: airflow acts when driving forwards, -1: backwards.
  std::int32_t carDirection = 1;
  /// s above maxDetachSpeed after which the part tears off.
  float DetachTime = 0;

  void Reflect(Engine::FieldVisitor& v);
  /// What keeps this set-up from making a hinge ("" when nothing): a zero or non-finite axis, a
  /// non-finite anchor.
  std::string Problem() const;
  /// Writes anchor, axis, limits and spring into `hinge`; the connected anchor is set explicitly
  /// to `initialPos` + hingeAnchor (the hinge point where the part was fitted, in the parent's
  /// space). The part and the body it hangs on never collide; it never breaks under torque.
  void ApplyTo(Engine::HingeJoint& hinge, const glm::vec3& initialPos) const;
  /// 0..1 share of full airflow at `speed` m/s; 0 when maxDetachSpeed is not above 0.
  float AirflowFactor(float speed) const;
  /// The hinge spring at airflow share `factor` (0..1) with `direction` = carDirection ×
  /// the vehicle's driving direction (1, -1 or 0 standing): damper as authored.
  Engine::JointSpring AirflowSpring(float factor, int direction) const;
};

}  // namespace Torvan
