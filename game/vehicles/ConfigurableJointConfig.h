#pragma once
// The coupling joint's settings, authored per trailer.

#include <glm/vec3.hpp>

#include "Engine/Physics/Joint.h"
#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

/// A plain record copied onto the configurable joint a trailer makes when it is coupled. The
/// defaults are those of a new trailer: the hitch slides only along the trailer's length (pulled
/// in by the joint's shrinking limit), yaws up to 100 degrees either way and rolls and pitches a
/// little.
struct ConfigurableJointConfig {
  /// The joint's primary axis in the trailer's local space; not zero.
  glm::vec3 Axis{0, 1, 0};
  /// Linear freedom along the joint's x, y and z.
  Engine::JointMotion XMotion = Engine::JointMotion::Locked;
  Engine::JointMotion YMotion = Engine::JointMotion::Limited;
  Engine::JointMotion ZMotion = Engine::JointMotion::Locked;
  /// Rotation about the joint's x, y and z.
  Engine::JointMotion AngularXMotion = Engine::JointMotion::Limited;
  Engine::JointMotion AngularYMotion = Engine::JointMotion::Limited;
  Engine::JointMotion AngularZMotion = Engine::JointMotion::Limited;
  /// Degrees, -180..180: the angular-x range (about Axis); Low <= High.
  float HighAngularXLimit = 100;
  float LowAngularXLimit = -100;
  /// Degrees, 0..90: the symmetric angular-y and angular-z ranges.
  float AngularYLimit = 20;
  float AngularZLimit = 13;
  /// N, > 0: the force at which the joint breaks ("inf": never).
  float BrakeForce = 5000000;
  /// N·m, > 0: the torque at which the joint breaks.
  float BreakTorque = 5000000;

  void Reflect(Engine::FieldVisitor& v);
  /// Copies the axis, the six motion modes and the four angular limits onto `joint`.
  void ApplyTo(Engine::ConfigurableJoint& joint) const;
};

}  // namespace Torvan
