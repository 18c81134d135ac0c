#pragma once
// Joints between a body and another (or the world), removed and reported when overloaded.

#include <limits>
#include <memory>

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"

class btTypedConstraint;

namespace Engine {

class PhysicsWorld;
class Rigidbody;

enum class JointMotion { Locked = 0, Limited = 1, Free = 2 };

/// Base: on the object of one body, joined to ConnectedBody (or the world when absent).
class Joint : public Component {
 public:
  Handle<Rigidbody> ConnectedBody;
  glm::vec3 Anchor{0};           ///< local to this object
  glm::vec3 Axis{1, 0, 0};       ///< local primary axis
  bool AutoConfigureConnectedAnchor = true;
  glm::vec3 ConnectedAnchor{0};  ///< local to the connected body (world when none)
  float BreakForce = std::numeric_limits<float>::infinity();   ///< N; "inf" never breaks
  float BreakTorque = std::numeric_limits<float>::infinity();  ///< N·m
  bool EnableCollision = false;  ///< the joined bodies collide with each other
  /// Rest pose: this object turned as the connected body (or the world) is, instead of as the two
  /// stand when the joint is built. For a joint added now to bodies that are not lined up yet.
  bool RestAligned = false;

  void Reflect(FieldVisitor& visitor) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Force and torque the joint carried last step (N, N·m).
  glm::vec3 CurrentForce() const { return _Force; }
  glm::vec3 CurrentTorque() const { return _Torque; }
  bool IsBroken() const { return _Broken; }

  /// Makes the Bullet constraint for the two bodies; nullptr when it cannot.
  virtual std::unique_ptr<btTypedConstraint> Build(Rigidbody& self, Rigidbody* other) = 0;
  /// Rebuild after a change of fields at run time.
  void Rebuild();

 protected:
  friend class PhysicsWorld;
  Rigidbody* Body() const;
  glm::vec3 _Force{0};
  glm::vec3 _Torque{0};
  bool _Broken = false;
};

struct SoftJointLimit {
  float Limit = 0;         ///< m or degrees
  float Bounciness = 0;
  float ContactDistance = 0;
  void Reflect(FieldVisitor& visitor);
};
struct SoftJointLimitSpring {
  /// N/m, >= 0: how hard a limited linear axis is pushed back once past its limit (inside it the
  /// axis is free). 0: the stop takes back a fifth of an overshoot per step; a spring k with
  /// damper c takes back h·k / (h·k + c) of it (h the fixed step), at most 0.8.
  float Spring = 0;
  float Damper = 0;        ///< N·s/m, >= 0
  void Reflect(FieldVisitor& visitor);
};

/// Six axes each locked, limited or free. Linear limits share one soft limit.
class ConfigurableJoint final : public Joint {
 public:
  glm::vec3 SecondaryAxis{0, 1, 0};
  JointMotion XMotion = JointMotion::Locked, YMotion = JointMotion::Locked, ZMotion = JointMotion::Locked;
  JointMotion AngularXMotion = JointMotion::Locked, AngularYMotion = JointMotion::Locked,
              AngularZMotion = JointMotion::Locked;
  SoftJointLimit LinearLimit;
  SoftJointLimitSpring LinearLimitSpring;
  SoftJointLimit LowAngularXLimit, HighAngularXLimit, AngularYLimit, AngularZLimit;

  void Reflect(FieldVisitor& visitor) override;
  std::unique_ptr<btTypedConstraint> Build(Rigidbody& self, Rigidbody* other) override;
  /// Moves the linear limit (m, >= 0; a negative or non-finite value reads as 0) of the limited
  /// axes at once, keeping the rest pose the joint was built with (a rebuild would take the
  /// present pose as the new rest). Move it in small steps: a stop that finds the body far past
  /// it throws the body back rather than easing it in.
  void SetLinearLimit(float limit);
};

struct JointLimits {
  float Min = 0;  ///< degrees
  float Max = 0;
  float Bounciness = 0;
  void Reflect(FieldVisitor& visitor);
};
struct JointSpring {
  float Spring = 0;
  float Damper = 0;
  float TargetPosition = 0;  ///< degrees
  void Reflect(FieldVisitor& visitor);
};

class HingeJoint final : public Joint {
 public:
  bool UseLimits = false;
  JointLimits Limits;
  bool UseSpring = false;
  JointSpring Spring;

  void Reflect(FieldVisitor& visitor) override;
  std::unique_ptr<btTypedConstraint> Build(Rigidbody& self, Rigidbody* other) override;
  float Angle() const;  ///< degrees from the rest pose
};

}  // namespace Engine

template <>
struct Engine::EnumTraits<Engine::JointMotion> {
  static constexpr Engine::EnumMember Members[] = {{"Locked", 0}, {"Limited", 1}, {"Free", 2}};
};
