/*
 * Exposes a Bullet rigid body as a scene component. Settings such as mass and gravity use live
 * here, while the motion itself lives in a btRigidBody reached through the BodyState that _State
 * points at. Enabling registers the component with the scene's PhysicsWorld, and the Bullet object
 * is made later, when the world rebuilds its topology. Velocity and force calls therefore go
 * through Built(), which flushes that pending work first, whereas mass and inertia updates use
 * Native() and are skipped until a body exists, because BuildBody applies them itself.
 */
#include "Engine/Physics/Rigidbody.h"

#include <cmath>

#include "BulletMath.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "PhysicsInternals.h"

namespace Engine {

void Rigidbody::Reflect(FieldVisitor& visitor) {
  Component::Reflect(visitor);
  visitor.Visit("Mass", Mass);
  visitor.Visit("Drag", Drag);
  visitor.Visit("AngularDrag", AngularDrag);
  visitor.Visit("UseGravity", UseGravity);
  visitor.Visit("IsKinematic", IsKinematic);
}

PhysicsWorld* Rigidbody::World() const { return GetScene().Physics(); }

void Rigidbody::OnEnable() {
  // Written as !(Mass > 0) so that NaN fails too; infinity needs the second test. The value is
  // repaired here, whereas SetMass keeps the old mass and drops the bad one.
  if (!(Mass > 0) || !std::isfinite(Mass)) {
    Log::Error("Rigidbody \"{}\": mass {} must be above 0; using 1", GetSceneObject().Name, Mass);
    Mass = 1;
  }
  if (PhysicsWorld* world = World()) world->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* world = World()) world->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {}

btRigidBody* Rigidbody::Native() const { return _State ? _State->RigidBody() : nullptr; }

// Without this flush, a velocity or force set right after enabling would have no body to act on.
// An inactive component is not flushed, so the result can still be null and callers must test it.
btRigidBody* Rigidbody::Built() const {
  if (!_State || !_State->InWorld) {
    if (PhysicsWorld* world = World(); world && IsActiveAndEnabled()) world->Flush();
  }
  return Native();
}

bool Rigidbody::Finite(const glm::vec3& v, const char* what) const {
  if (IsFinite(v)) return true;
  Log::Error("Rigidbody \"{}\": {} is not finite; ignored", GetSceneObject().Name, what);
  return false;
}

glm::vec3 Rigidbody::Velocity() const {
  const btRigidBody* body = Built();
  return body ? ToGlm(body->getLinearVelocity()) : glm::vec3(0);
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (!Finite(velocity, "velocity")) return;
  if (btRigidBody* body = Built()) {
    body->setLinearVelocity(ToBt(velocity));
    // A sleeping body is not integrated, so the new velocity would have no effect without waking
    // it.
    body->activate(true);
  }
}

glm::vec3 Rigidbody::AngularVelocity() const {
  const btRigidBody* body = Built();
  return body ? ToGlm(body->getAngularVelocity()) : glm::vec3(0);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
  if (!Finite(angularVelocity, "angular velocity")) return;
  if (btRigidBody* body = Built()) {
    body->setAngularVelocity(ToBt(angularVelocity));
    body->activate(true);
  }
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
  const btRigidBody* body = Built();
  if (!body || !IsFinite(worldPoint)) return glm::vec3(0);
  // Bullet wants the offset from the centre of mass in world axes and returns v + w x r. With no
  // linear velocity, spin (0, 2, 0) and offset (3, 0, 0) give (0, 0, -6).
  return ToGlm(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

void Rigidbody::SetMass(float mass) {
  if (!std::isfinite(mass) || !(mass > 0)) {
    Log::Error("Rigidbody \"{}\": mass {} must be above 0; ignored", GetSceneObject().Name, mass);
    return;
  }
  Mass = mass;
  ApplyMassProperties();
}

// Pushes the stored settings into the Bullet body. BuildBody runs it before adding the body to the
// world, and SetMass runs it on a live one.
void Rigidbody::ApplyMassProperties() {
  btRigidBody* body = Native();
  if (!body) return;
  ApplyInertia();  // before gravity: Bullet scales a body's gravity by its mass
  if (IsKinematic) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  body->setDamping(0, 0);  // drag is applied by the world in its own form
  if (UseGravity) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    if (PhysicsWorld* world = World()) body->setGravity(ToBt(world->Settings.Gravity));
  } else {
    // Bullet's world hands its own gravity to a body being added unless this flag is set, so
    // zeroing the gravity alone would be undone by addRigidBody.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  body->activate(true);
}

// Depends on the current compound shape, so it must run again after children move or change, as
// SetCenterOfMass and ReshapeParts do. Mass 0 is Bullet's way of saying that forces cannot move
// the body.
void Rigidbody::ApplyInertia() {
  btRigidBody* body = Native();
  if (!body) return;
  const btCollisionShape* shape = body->getCollisionShape();
  btVector3 inertia(0, 0, 0);
  if (!IsKinematic) shape->calculateLocalInertia(Mass, inertia);
  body->setMassProps(IsKinematic ? 0 : Mass, inertia);
  // Continuous collision for anything that can cross its own smallest size in one step.
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 size = hi - lo;
  // Bounds of 0.2 x 1 x 2 give a smallest size of 0.2, so sweeping starts above 0.1 of motion per
  // step, with a sphere of radius 0.08. The floor keeps the threshold above zero, which Bullet
  // takes as continuous collision switched off.
  const float smallest = std::max(0.01f, std::min({size.x(), size.y(), size.z()}));
  body->setCcdMotionThreshold(smallest * 0.5f);
  body->setCcdSweptSphereRadius(smallest * 0.4f);
  // setMassProps changes only the local inertia; torques use the world-space inverse, which is
  // refreshed here.
  body->updateInertiaTensor();
}

// A built state may hold a centre computed from the shapes, so it wins over the stored value.
glm::vec3 Rigidbody::CenterOfMass() const {
  if (_State && _State->Body == this) return ToGlm(_State->LocalCom);
  return _CenterOfMass;
}

void Rigidbody::SetCenterOfMass(const glm::vec3& local) {
  if (!Finite(local, "centre of mass")) return;
  _CenterOfMass = local;
  _CenterOfMassSet = true;
  BodyState* state = _State;
  btRigidBody* body = Native();
  // With nothing built yet, the stored value is enough: BuildBody picks it up through
  // _CenterOfMassSet.
  if (!state || !body || !state->Compound) return;
  // Shift the children instead of rebuilding: cheap enough to call every step.
  state->ShiftCentreOfMass(ToBt(local));
  if (!IsKinematic) ApplyInertia();
}

// The old centre stays in effect, and CenterOfMass() keeps returning it, until the world next
// rebuilds its topology.
void Rigidbody::ResetCenterOfMass() {
  _CenterOfMassSet = false;
  if (_State) {
    if (PhysicsWorld* world = World()) {
      _State->Parts.clear();  // forces the compound to be rebuilt around the computed centre
      world->_Internals->TopologyDirty = true;
    }
  }
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
  const btRigidBody* body = Built();
  return body ? ToGlm(body->getCenterOfMassPosition()) : GetTransform().TransformPoint(_CenterOfMass);
}

glm::vec3 Rigidbody::InertiaTensor() const {
  const btRigidBody* body = Built();
  if (!body) return glm::vec3(0);
  const btVector3 inverse = body->getInvInertiaDiagLocal();
  // Bullet stores inverse inertia, so 0.25 becomes 4. A zero inverse means the axis cannot be
  // turned by torque and is reported as 0 instead of dividing by zero.
  auto invert = [](float v) { return v > 0 ? 1.0f / v : 0.0f; };
  return {invert(inverse.x()), invert(inverse.y()), invert(inverse.z())};
}

// Bullet divides by mass, so the two mass-independent modes multiply by it first: at Mass 4, a
// VelocityChange of 3 becomes an impulse of 12 and adds 3 to the velocity. Forces accumulate until
// the step, while impulses change the velocity at once.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!Finite(force, "force")) return;
  btRigidBody* body = Built();
  if (!body || IsKinematic) return;
  switch (mode) {
    case ForceMode::Force: body->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: body->applyCentralForce(ToBt(force * Mass)); break;
    case ForceMode::Impulse: body->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: body->applyCentralImpulse(ToBt(force * Mass)); break;
  }
  // A zero force does not wake the body, so a caller passing zero every step still lets it fall
  // asleep.
  if (force != glm::vec3(0)) body->activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  if (!Finite(force, "force") || !Finite(worldPoint, "force point")) return;
  btRigidBody* body = Built();
  if (!body || IsKinematic) return;
  // The arm runs from the centre of mass in world axes. Scaling by Mass cancels only the linear
  // part; the resulting spin still depends on the inertia.
  const btVector3 arm = ToBt(worldPoint) - body->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: body->applyForce(ToBt(force), arm); break;
    case ForceMode::Acceleration: body->applyForce(ToBt(force * Mass), arm); break;
    case ForceMode::Impulse: body->applyImpulse(ToBt(force), arm); break;
    case ForceMode::VelocityChange: body->applyImpulse(ToBt(force * Mass), arm); break;
  }
  if (force != glm::vec3(0)) body->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!Finite(torque, "torque")) return;
  btRigidBody* body = Built();
  if (!body || IsKinematic) return;
  switch (mode) {
    case ForceMode::Force: body->applyTorque(ToBt(torque)); break;
    case ForceMode::Acceleration:
      // Inverting the inverse tensor gives the inertia itself, which plays the part Mass plays in
      // AddForce. Kinematic bodies have returned by now; their inverse is zero and could not be
      // inverted.
      body->applyTorque(body->getInvInertiaTensorWorld().inverse() * ToBt(torque));
      break;
    case ForceMode::Impulse: body->applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange:
      body->applyTorqueImpulse(body->getInvInertiaTensorWorld().inverse() * ToBt(torque));
      break;
  }
  if (torque != glm::vec3(0)) body->activate(true);
}

void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
  AddForce(GetTransform().TransformDirection(localForce), mode);
}

glm::vec3 Rigidbody::Position() const { return GetTransform().Position(); }
glm::quat Rigidbody::Rotation() const { return GetTransform().Rotation(); }

void Rigidbody::SetPosition(const glm::vec3& position) {
  if (!Finite(position, "position")) return;
  GetTransform().SetPosition(position);  // the world sees the move and teleports the body
}

void Rigidbody::SetRotation(const glm::quat& rotation) {
  if (!Finite(glm::vec3(rotation.x, rotation.y, rotation.z), "rotation") || !std::isfinite(rotation.w)) return;
  GetTransform().SetRotation(rotation);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
  if (!Finite(position, "position")) return;
  if (!IsKinematic || !_State) {
    SetPosition(position);
    return;
  }
  // A target holds both position and rotation, so the first call fills the other half from the
  // current pose. A MoveRotation that follows finds the flag set and leaves this position alone.
  if (!_State->HasKinematicTarget) _State->KinematicRotation = Rotation();
  _State->HasKinematicTarget = true;
  _State->KinematicPosition = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
  if (!IsKinematic || !_State) {
    SetRotation(rotation);
    return;
  }
  if (!_State->HasKinematicTarget) _State->KinematicPosition = Position();
  _State->HasKinematicTarget = true;
  _State->KinematicRotation = glm::normalize(rotation);
}

// Uses Native() so that asking does not trigger a flush; without a body the answer is false.
bool Rigidbody::IsSleeping() const {
  const btRigidBody* body = Native();
  return body && !body->isActive();
}

void Rigidbody::Sleep() {
  if (btRigidBody* body = Built()) {
    // Velocities are cleared so that the body does not resume its old motion when woken.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* body = Built()) body->activate(true);
}

}  // namespace Engine
