/*
 * Turns joint components into Bullet constraints and keeps the two in step. An enabled joint is
 * handed to the scene's PhysicsWorld, and BuildPendingJoints later calls its Build, once the rigid
 * bodies it needs have native bodies. Build works out one joint frame per body in centre-of-mass
 * space and sets the limits. The constraint then lives in a JointState in the world's internals,
 * the list that the hinge springs, SetLinearLimit and Angle go through to reach it. Changes to
 * other fields reach a built constraint only through Rebuild.
 */
#include "Engine/Physics/Joint.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "BulletMath.h"
#include "Engine/Core/Log.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

// The joint axes in an object's space: x along `axis`, y towards `secondary`.
btMatrix3x3 JointBasis(const glm::vec3& axis, const glm::vec3& secondary) {
  glm::vec3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(1, 0, 0);
  // Taking away the part of `secondary` that lies along x leaves the part at right angles to it.
  // Nothing is left when `secondary` is zero or parallel to x, so the next line puts in a
  // coordinate axis that is not close to x.
  glm::vec3 y = secondary - x * glm::dot(secondary, x);
  if (glm::length(y) < 1e-6f) y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
  y = glm::normalize(y - x * glm::dot(y, x));
  const glm::vec3 z = glm::cross(x, y);
  // btMatrix3x3 takes its elements row by row, so this order makes x, y and z the columns.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// Object space to centre-of-mass space: body world⁻¹ × object world (world space without a body).
btTransform ObjectToCom(const btRigidBody* body, const Transform* object) {
  // Only position and rotation go in, so the object's scale does not stretch anchors.
  const btTransform objectWorld =
      object ? ToBt(object->Position(), object->Rotation()) : btTransform::getIdentity();
  // Bullet places a body by its centre of mass, which need not be the object's origin. With
  // neither body nor object the result is the identity, and coordinates stay in world space.
  return body ? body->getWorldTransform().inverse() * objectWorld : objectWorld;
}

// The joint frame in a body's centre-of-mass space, from an anchor and axes in its object space.
btTransform FrameIn(const btRigidBody& body, const Transform& object, const glm::vec3& anchor, const glm::vec3& axis,
                    const glm::vec3& secondary) {
  return ObjectToCom(&body, &object) * btTransform(JointBasis(axis, secondary), ToBt(anchor));
}

// Frame B chosen so both frames coincide in the pose the bodies have now.
btTransform MatchingFrame(const btRigidBody& a, const btTransform& frameA, const btRigidBody* b) {
  // Solves a × frameA = b × frameB for frameB, so the joint starts with no error to correct.
  // Without a second body, frame B is simply the world frame.
  const btTransform world = a.getWorldTransform() * frameA;
  return b ? b->getWorldTransform().inverse() * world : world;
}

// Frame B: matching frame A in the present pose, at the authored connected anchor unless the
// joint configures it itself.
// With RestAligned the frame's axes are the anchor frame's axes taken in the connected object's
// space: at rest this object is turned as the connected one is.
btTransform ConnectedFrame(const Joint& joint, const btRigidBody& a, const btTransform& frameA, Rigidbody* other,
                           const btMatrix3x3& basis) {
  const btRigidBody* b = other ? other->Native() : nullptr;
  btTransform frameB = MatchingFrame(a, frameA, b);
  const btTransform toCom = ObjectToCom(b, other ? &other->GetTransform() : nullptr);
  // Replaces the matching rotation, so the joint's zero is the aligned pose and not the pose the
  // bodies have at build time.
  if (joint.RestAligned) frameB.setBasis(toCom.getBasis() * basis);
  // Without a connected body `toCom` is the identity, which makes ConnectedAnchor a point in world
  // space.
  if (!joint.AutoConfigureConnectedAnchor) frameB.setOrigin(toCom * ToBt(joint.ConnectedAnchor));
  return frameB;
}

// Share of an overshoot a linear stop takes back per step of `dt` s.
float StopErp(const SoftJointLimitSpring& spring, float dt) {
  // Written as a negated test so that NaN also takes the fixed share.
  if (!(spring.Spring > 0)) return 0.2f;
  // A spring of 1000 with damper 10 at 0.02 s gives 20 / (20 + 10), about 0.67. With no damper the
  // ratio is 1 and the clamp brings it down to 0.8.
  const float stiff = spring.Spring * dt;
  return std::clamp(stiff / (stiff + std::max(spring.Damper, 0.0f)), 0.05f, 0.8f);
}

// Bullet reads equal bounds as locked and a lower bound above the upper one as free, hence the 1,
// -1 pair. `limit` must not be negative, or a limited axis would come out free.
void ApplyLinearLimits(btGeneric6DofSpring2Constraint& joint, const JointMotion (&motion)[3], float limit) {
  for (int axis = 0; axis < 3; ++axis) {
    switch (motion[axis]) {
      case JointMotion::Locked: joint.setLimit(axis, 0, 0); break;
      case JointMotion::Limited: joint.setLimit(axis, -limit, limit); break;
      case JointMotion::Free: joint.setLimit(axis, 1, -1); break;
    }
  }
}

float Radians(float degrees) { return glm::radians(degrees); }

}  // namespace

void Joint::Reflect(FieldVisitor& visitor) {
  Component::Reflect(visitor);
  visitor.Visit("ConnectedBody", ConnectedBody);
  visitor.Visit("Anchor", Anchor);
  visitor.Visit("Axis", Axis);
  visitor.Visit("AutoConfigureConnectedAnchor", AutoConfigureConnectedAnchor);
  visitor.Visit("ConnectedAnchor", ConnectedAnchor);
  visitor.Visit("BreakForce", BreakForce);
  visitor.Visit("BreakTorque", BreakTorque);
  visitor.Visit("EnableCollision", EnableCollision);
  visitor.Visit("RestAligned", RestAligned);
}

Rigidbody* Joint::Body() const { return GetComponent<Rigidbody>(); }

void Joint::OnEnable() {
  if (PhysicsWorld* world = GetScene().Physics()) world->AddJoint(*this);
}

void Joint::OnDisable() {
  if (PhysicsWorld* world = GetScene().Physics()) world->RemoveJoint(*this);
}

void Joint::OnDestroy() {}

// Builds the constraint anew from the present fields. The old one has to go first, or the joint
// would be held twice. Frames that match the present pose are worked out again, so the pose at the
// next build becomes the new rest pose. A broken joint stays broken.
void Joint::Rebuild() {
  if (!IsActiveAndEnabled() || _Broken) return;
  if (PhysicsWorld* world = GetScene().Physics()) {
    world->RemoveJoint(*this);
    world->AddJoint(*this);
  }
}

void PhysicsWorld::BuildPendingJoints() {
  PhysicsInternals& in = *_Internals;
  std::vector<Joint*> pending;
  // The queue is emptied before the loop, so joints added during a build wait for the next call
  // and cannot disturb the iteration. A joint that fails below is dropped from the queue, not
  // tried again.
  pending.swap(in.PendingJoints);
  for (Joint* joint : pending) {
    Rigidbody* self = joint->Body();
    Rigidbody* other = joint->ConnectedBody.Get();
    // No connected body is allowed and ties the joint to the world; one that is set but has no
    // native body is an error.
    if (!self || !self->Native() || (other && !other->Native())) {
      Log::Error("{} on \"{}\": needs an active rigid body on its object (and on the connected body)",
                 joint->TypeName(), joint->GetSceneObject().Name);
      continue;
    }
    std::unique_ptr<btTypedConstraint> constraint = joint->Build(*self, other);
    if (!constraint) continue;
    // Bullet keeps a plain pointer to Feedback, so the state sits on the heap, where its address
    // holds while the Joints vector grows.
    auto state = std::make_unique<JointState>();
    state->Source = joint;
    // Null for other kinds of joint, which is how ApplyJointSprings passes them over.
    state->Hinge = dynamic_cast<HingeJoint*>(joint);
    state->Native = std::move(constraint);
    state->Native->setJointFeedback(&state->Feedback);
    state->Native->enableFeedback(true);
    // Bullet's flag asks whether to disable collisions between the two bodies, hence the negation.
    in.World.addConstraint(state->Native.get(), !joint->EnableCollision);
    in.Joints.push_back(std::move(state));
  }
}

void PhysicsWorld::RemoveJointState(Joint& joint) {
  PhysicsInternals& in = *_Internals;
  for (auto it = in.Joints.begin(); it != in.Joints.end(); ++it) {
    if ((*it)->Source != &joint) continue;
    // The world holds only a raw pointer and the erase frees the constraint, so it must leave the
    // world first.
    in.World.removeConstraint((*it)->Native.get());
    in.Joints.erase(it);
    return;
  }
}

void SoftJointLimit::Reflect(FieldVisitor& visitor) {
  visitor.Visit("Limit", Limit);
  visitor.Visit("Bounciness", Bounciness);
  visitor.Visit("ContactDistance", ContactDistance);
}

void SoftJointLimitSpring::Reflect(FieldVisitor& visitor) {
  visitor.Visit("Spring", Spring);
  visitor.Visit("Damper", Damper);
}

void ConfigurableJoint::Reflect(FieldVisitor& visitor) {
  Joint::Reflect(visitor);
  visitor.Visit("SecondaryAxis", SecondaryAxis);
  visitor.Visit("XMotion", XMotion);
  visitor.Visit("YMotion", YMotion);
  visitor.Visit("ZMotion", ZMotion);
  visitor.Visit("AngularXMotion", AngularXMotion);
  visitor.Visit("AngularYMotion", AngularYMotion);
  visitor.Visit("AngularZMotion", AngularZMotion);
  visitor.Visit("LinearLimit", LinearLimit);
  visitor.Visit("LinearLimitSpring", LinearLimitSpring);
  visitor.Visit("LowAngularXLimit", LowAngularXLimit);
  visitor.Visit("HighAngularXLimit", HighAngularXLimit);
  visitor.Visit("AngularYLimit", AngularYLimit);
  visitor.Visit("AngularZLimit", AngularZLimit);
}

std::unique_ptr<btTypedConstraint> ConfigurableJoint::Build(Rigidbody& self, Rigidbody* other) {
  btRigidBody& a = *self.Native();
  btRigidBody* b = other ? other->Native() : nullptr;
  const btMatrix3x3 basis = JointBasis(Axis, SecondaryAxis);
  const btTransform frameA = FrameIn(a, GetTransform(), Anchor, Axis, SecondaryAxis);
  const btTransform frameB = ConnectedFrame(*this, a, frameA, other, basis);
  auto joint = b ? std::make_unique<btGeneric6DofSpring2Constraint>(a, *b, frameA, frameB)
                 : std::make_unique<btGeneric6DofSpring2Constraint>(a, frameA);
  if (!b) joint->setFrames(frameA, frameB);
  const JointMotion linear[3] = {XMotion, YMotion, ZMotion};
  // A negative limit would put the lower bound above the upper one, which Bullet takes as a free
  // axis.
  ApplyLinearLimits(*joint, linear, std::max(LinearLimit.Limit, 0.0f));
  const float erp = StopErp(LinearLimitSpring, GetScene().GetRuntime().GetTime().FixedDeltaTime);
  for (int axis = 0; axis < 3; ++axis) {
    // Past the limit the stop pushes back; inside it the axis moves freely.
    if (linear[axis] == JointMotion::Limited) joint->setParam(BT_CONSTRAINT_STOP_ERP, erp, axis);
    joint->setBounce(axis, LinearLimit.Bounciness);
  }
  const JointMotion angular[3] = {AngularXMotion, AngularYMotion, AngularZMotion};
  // X has separate low and high limits, while Y and Z swing evenly both ways: an AngularYLimit of
  // 30 gives about -0.52 to 0.52 rad. The X values are passed on as they are, so low must not
  // exceed high.
  const float low[3] = {Radians(LowAngularXLimit.Limit), -Radians(AngularYLimit.Limit), -Radians(AngularZLimit.Limit)};
  const float high[3] = {Radians(HighAngularXLimit.Limit), Radians(AngularYLimit.Limit), Radians(AngularZLimit.Limit)};
  for (int axis = 0; axis < 3; ++axis) {
    // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5.
    switch (angular[axis]) {
      case JointMotion::Locked: joint->setLimit(axis + 3, 0, 0); break;
      case JointMotion::Limited: joint->setLimit(axis + 3, low[axis], high[axis]); break;
      case JointMotion::Free: joint->setLimit(axis + 3, 1, -1); break;
    }
  }
  return joint;
}

// Changes the built constraint in place, so unlike Rebuild it keeps the frames and the rest pose.
// Negative and non-finite values become 0, which holds limited axes at the anchor. With no
// constraint built yet, only the field changes and Build picks it up later.
void ConfigurableJoint::SetLinearLimit(float limit) {
  LinearLimit.Limit = std::isfinite(limit) ? std::max(limit, 0.0f) : 0.0f;
  PhysicsWorld* world = GetScene().Physics();
  if (!world) return;
  for (const auto& state : world->Internals().Joints) {
    if (state->Source != this) continue;
    const JointMotion linear[3] = {XMotion, YMotion, ZMotion};
    // The cast holds because the state belongs to this joint, whose Build makes no other
    // constraint type.
    auto* native = static_cast<btGeneric6DofSpring2Constraint*>(state->Native.get());
    ApplyLinearLimits(*native, linear, LinearLimit.Limit);
    native->getRigidBodyA().activate(true);
    return;
  }
}

void JointLimits::Reflect(FieldVisitor& visitor) {
  visitor.Visit("Min", Min);
  visitor.Visit("Max", Max);
  visitor.Visit("Bounciness", Bounciness);
}

void JointSpring::Reflect(FieldVisitor& visitor) {
  visitor.Visit("Spring", Spring);
  visitor.Visit("Damper", Damper);
  visitor.Visit("TargetPosition", TargetPosition);
}

void HingeJoint::Reflect(FieldVisitor& visitor) {
  Joint::Reflect(visitor);
  visitor.Visit("UseLimits", UseLimits);
  visitor.Visit("Limits", Limits);
  visitor.Visit("UseSpring", UseSpring);
  visitor.Visit("Spring", Spring);
}

std::unique_ptr<btTypedConstraint> HingeJoint::Build(Rigidbody& self, Rigidbody* other) {
  btRigidBody& a = *self.Native();
  btRigidBody* b = other ? other->Native() : nullptr;
  // Bullet's hinge turns about the frame's z axis.
  const glm::vec3 axis = glm::length(Axis) > 1e-6f ? glm::normalize(Axis) : glm::vec3(1, 0, 0);
  // The cross product needs a helper that is not parallel to the axis, so a nearly vertical axis
  // uses x in place of y.
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 x = glm::normalize(glm::cross(helper, axis));
  // For axis (1, 0, 0), x is (0, 0, -1) and y is (0, 1, 0), whose cross product is (1, 0, 0)
  // again.
  const btTransform frameA = FrameIn(a, GetTransform(), Anchor, x, glm::cross(axis, x));  // z comes out as axis
  const btTransform frameB = ConnectedFrame(*this, a, frameA, other, JointBasis(x, glm::cross(axis, x)));
  auto hinge = b ? std::make_unique<btHingeConstraint>(a, *b, frameA, frameB)
                 : std::make_unique<btHingeConstraint>(a, frameA);
  // The one-body constructor is given only frame A, so the world-space frame B from ConnectedFrame
  // is set afterwards.
  if (!b) hinge->setFrames(frameA, frameB);
  // With UseLimits off no limit is set, and the hinge turns freely.
  if (UseLimits) hinge->setLimit(Radians(Limits.Min), Radians(Limits.Max), 0.9f, 0.3f, 1.0f - Limits.Bounciness);
  return hinge;
}

// Drives each sprung hinge with a damped torque towards its target angle. Bullet clears applied
// torques after a simulation step, so this has to run again before the next one.
void PhysicsWorld::ApplyJointSprings() {
  for (const auto& state : _Internals->Joints) {
    HingeJoint* hinge = state->Hinge;
    if (!hinge || !hinge->UseSpring) continue;
    auto* native = static_cast<btHingeConstraint*>(state->Native.get());
    btRigidBody& a = native->getRigidBodyA();
    btRigidBody& b = native->getRigidBodyB();
    // Column 2 is the frame's z axis, the one the hinge turns about, brought into world space.
    const btVector3 axis = a.getWorldTransform().getBasis() * native->getAFrame().getBasis().getColumn(2);
    const float angle = native->getHingeAngle();
    const float speed = (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis);
    // TargetPosition is in degrees but the angle is in radians, so Spring is torque per radian.
    // With Spring 10, Damper 2, target 0, an angle of 0.5 and a speed of 1, the torque is -5 - 2 =
    // -7.
    const float torque = -hinge->Spring.Spring * (angle - glm::radians(hinge->Spring.TargetPosition)) -
                         hinge->Spring.Damper * speed;
    a.applyTorque(axis * torque);
    // The opposite torque on the other body keeps the pair from gaining spin out of nothing.
    b.applyTorque(-axis * torque);
    a.activate(true);
  }
}

// In degrees, measured from the pose where both frames coincide. It is also 0 while no constraint
// is built, so 0 alone does not show that the hinge is at rest.
float HingeJoint::Angle() const {
  PhysicsWorld* world = GetScene().Physics();
  if (!world) return 0;
  for (const auto& state : world->Internals().Joints) {
    if (state->Source == this) return glm::degrees(static_cast<btHingeConstraint*>(state->Native.get())->getHingeAngle());
  }
  return 0;
}

}  // namespace Engine
