// Building Bullet objects from the registered components: which collider belongs to which body,
// compound shapes, centres of mass and static objects.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "BulletMath.h"
#include "Engine/Core/Log.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

constexpr float SleepLinear = 0.05f;  // m/s; Bullet's 0.8 would freeze a car rolling to a stop
constexpr float SleepAngular = 0.05f; // rad/s

btTransform Relative(const Transform& root, const Transform& part) {
  const glm::quat inverse = glm::inverse(root.Rotation());
  return ToBt(inverse * (part.Position() - root.Position()), glm::normalize(inverse * part.Rotation()));
}

btTransform Offset(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

// Where a collider's shape sits relative to its body's object, before the centre-of-mass shift.
btTransform PartBase(const Transform& root, const Collider& collider, const glm::vec3& scale) {
  return Relative(root, collider.GetTransform()) * Offset(ToBt(collider.ShapeOrigin(scale) + collider.Center * scale));
}

// Volume-weighted centre of the parts' boxes: close enough for the shapes vehicles are made of.
btVector3 ComputeCentreOfMass(const BodyState& state) {
  btVector3 sum(0, 0, 0);
  btScalar weight = 0;
  for (std::size_t i = 0; i < state.Shapes.size(); ++i) {
    btVector3 lo, hi;
    state.Shapes[i]->getAabb(state.Parts[i].Base, lo, hi);
    const btVector3 size = hi - lo;
    const btScalar volume = std::max(size.x() * size.y() * size.z(), btScalar(1e-6));
    sum += (lo + hi) * 0.5f * volume;
    weight += volume;
  }
  return weight > 0 ? sum / weight : btVector3(0, 0, 0);
}

// 0..count-1 in bit-reversed order. Bullet's broadphase tree degenerates into a list when objects
// arrive in spatial order (a stack of crates, a row of tiles), and then every insertion walks the
// whole list; spread out like this, a batch builds a balanced tree.
std::vector<std::size_t> SpreadOrder(std::size_t count) {
  int bits = 0;
  while ((std::size_t{1} << bits) < count) ++bits;
  std::vector<std::size_t> order;
  order.reserve(count);
  for (std::size_t j = 0; j < (std::size_t{1} << bits); ++j) {
    std::size_t reversed = 0;
    for (int b = 0; b < bits; ++b) reversed |= ((j >> b) & 1u) << (bits - 1 - b);
    if (reversed < count) order.push_back(reversed);
  }
  return order;
}

}  // namespace

void PhysicsWorld::RebuildTopology() {
  PhysicsInternals& in = *_Internals;
  in.TopologyDirty = false;
  // Bodies first, in registration order, so ids repeat run to run.
  for (Rigidbody* body : in.Bodies.Items) {
    if (!body->_State) {
      auto state = std::make_unique<BodyState>();
      state->Id = in.NextStateId++;
      state->Body = body;
      body->_State = state.get();
      in.States.push_back(std::move(state));
    }
  }
  // Single states of colliders that now belong to a body go away; new statics get one.
  for (auto& state : in.States) state->Members.clear();
  for (Collider* collider : in.Colliders.Items) {
    Rigidbody* owner = collider->AttachedRigidbody();
    BodyState* single = collider->_State && collider->_State->Single == collider ? collider->_State : nullptr;
    if (owner && owner->_LeftOut) {  // on a body past the limit: out of the world with it
      if (single) DestroyState(*single);
      continue;
    }
    Rigidbody* body = collider->IsTrigger ? nullptr : owner;
    if (body && !body->_State) body = nullptr;  // body not registered (inactive)
    if (body) {
      if (single) DestroyState(*single);
      collider->_State = body->_State;
    } else if (!single) {
      auto state = std::make_unique<BodyState>();
      state->Id = in.NextStateId++;
      state->Single = collider;
      collider->_State = state.get();
      in.States.push_back(std::move(state));
    }
    collider->_State->Members.push_back(collider);
  }
  if (in.HasDead) DropDeadStates();  // singles replaced just now by their body
  for (const std::size_t i : SpreadOrder(in.States.size())) {
    BodyState* state = in.States[i].get();
    if (state->Body) {
      BuildBody(*state);
    } else if (state->Single && (!state->InWorld || state->Single->ShapeOutdated())) {
      if (state->InWorld) in.World.removeCollisionObject(state->Native.get());
      state->InWorld = false;
      BuildSingle(*state);
    }
  }
}

// Whether the body's colliders are the ones its compound was built from, and if so whether any
// of their shapes must be made again.
PhysicsWorld::PartsChange PhysicsWorld::CompareParts(const BodyState& state) {
  if (state.Members.size() != state.Parts.size()) return PartsChange::Members;
  PartsChange change = PartsChange::None;
  for (std::size_t i = 0; i < state.Members.size(); ++i) {
    const Collider* collider = state.Members[i];
    if (state.Parts[i].Source != collider) return PartsChange::Members;
    if (collider->ShapeOutdated()) change = PartsChange::Shapes;
  }
  return change;
}

void BodyState::ShiftCentreOfMass(const btVector3& localCom) {
  btRigidBody* body = RigidBody();
  const btTransform objectPose = body->getWorldTransform() * Offset(-LocalCom);
  LocalCom = localCom;
  const int count = Compound->getNumChildShapes();
  for (int i = 0; i < count; ++i) {
    const btTransform base = i < static_cast<int>(Parts.size()) ? Parts[i].Base : btTransform::getIdentity();
    Compound->updateChildTransform(i, Offset(-LocalCom) * base, i + 1 == count);
  }
  const btTransform pose = objectPose * Offset(LocalCom);
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
}

void PhysicsWorld::BuildBody(BodyState& state) {
  PhysicsInternals& in = *_Internals;
  // Taking a body out of the world drops its contacts and warm start, and wakes it; a new shape
  // for one of its colliders is swapped into its compound instead.
  if (state.InWorld) {
    const PartsChange change = CompareParts(state);
    if (change == PartsChange::None || (change == PartsChange::Shapes && ReshapeParts(state))) return;
    in.World.removeRigidBody(state.RigidBody());
    state.InWorld = false;
  }
  CollectParts(state);
  if (state.Shapes.empty()) {
    // A body without colliders still falls and turns; a tiny sphere gives Bullet something to hold.
    state.Shapes.push_back(std::make_unique<btSphereShape>(0.01f));
    state.Parts.push_back({nullptr, btTransform::getIdentity()});
  }
  Rigidbody& body = *state.Body;
  state.LocalCom = body._CenterOfMassSet ? ToBt(body._CenterOfMass) : ComputeCentreOfMass(state);
  state.Compound = std::make_unique<btCompoundShape>(true, static_cast<int>(state.Shapes.size()));
  for (std::size_t i = 0; i < state.Shapes.size(); ++i) {
    state.Compound->addChildShape(Offset(-state.LocalCom) * state.Parts[i].Base, state.Shapes[i].get());
  }
  if (!state.Parts.front().Source) state.Parts.clear();
  PlaceBody(state);
  body.ApplyMassProperties();
  in.World.addRigidBody(state.RigidBody());
  state.InWorld = true;
}

void PhysicsWorld::CollectParts(BodyState& state) {
  const Transform& root = state.Body->GetTransform();
  state.Parts.clear();
  state.Shapes.clear();
  for (Collider* collider : state.Members) {
    // A refused shape counts as built: it is not tried again until its inputs change.
    if (!collider->CheckShape()) {
      collider->ShapeBuilt();
      continue;
    }
    const glm::vec3 scale = collider->GetTransform().LossyScale();
    std::unique_ptr<btCollisionShape> shape = collider->MakeShape(scale);
    if (!shape->isConvex() && shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
      Log::Error("Physics: object \"{}\": a mesh collider on a moving body must be convex; skipped",
                 collider->GetSceneObject().Name);
      continue;
    }
    collider->ShapeBuilt();
    const btTransform base = PartBase(root, *collider, scale);
    state.Parts.push_back({collider, base});
    state.Shapes.push_back(std::move(shape));
  }
}

bool PhysicsWorld::ReshapeParts(BodyState& state) {
  // Every new shape is made first: one that cannot go in place leaves the body untouched for a
  // full rebuild, which says what is wrong with it.
  std::vector<std::pair<std::size_t, std::unique_ptr<btCollisionShape>>> made;
  for (std::size_t i = 0; i < state.Parts.size(); ++i) {
    Collider& collider = *state.Parts[i].Source;
    if (!collider.ShapeOutdated()) continue;
    if (!collider.CheckShape()) return false;
    std::unique_ptr<btCollisionShape> shape = collider.MakeShape(collider.GetTransform().LossyScale());
    // Bullet keeps a collision algorithm per child chosen by its shape type.
    if (shape->getShapeType() != state.Shapes[i]->getShapeType()) return false;
    made.emplace_back(i, std::move(shape));
  }
  const Transform& root = state.Body->GetTransform();
  btCompoundShapeChild* children = state.Compound->getChildList();
  for (auto& [i, shape] : made) {
    Collider& collider = *state.Parts[i].Source;
    state.Parts[i].Base = PartBase(root, collider, collider.GetTransform().LossyScale());
    children[i].m_childShape = shape.get();
    children[i].m_childMargin = shape->getMargin();
    state.Shapes[i] = std::move(shape);
    collider.ShapeBuilt();
  }
  Rigidbody& body = *state.Body;
  state.ShiftCentreOfMass(body._CenterOfMassSet ? ToBt(body._CenterOfMass) : ComputeCentreOfMass(state));
  body.ApplyInertia();
  _Internals->World.updateSingleAabb(state.RigidBody());
  return true;
}

void PhysicsWorld::PlaceBody(BodyState& state) {
  const Transform& root = state.Body->GetTransform();
  const glm::vec3 position = root.Position();
  const glm::quat rotation = root.Rotation();
  const btTransform pose = ToBt(position, rotation) * Offset(state.LocalCom);
  if (!state.Native) {
    btRigidBody::btRigidBodyConstructionInfo info(state.Body->Mass, nullptr, state.Compound.get());
    auto native = std::make_unique<btRigidBody>(info);
    native->setSleepingThresholds(SleepLinear, SleepAngular);
    native->setUserPointer(&state);
    state.Native = std::move(native);
    state.LastFinite = pose;
  }
  // A rebuilt body keeps its velocities; the object may have moved since it was last built.
  btRigidBody* native = state.RigidBody();
  native->setCollisionShape(state.Compound.get());
  native->setWorldTransform(pose);
  native->setInterpolationWorldTransform(pose);
  state.WrittenPosition = position;
  state.WrittenRotation = rotation;
}

void PhysicsWorld::BuildSingle(BodyState& state) {
  PhysicsInternals& in = *_Internals;
  Collider& collider = *state.Single;
  state.Native.reset();
  state.Shapes.clear();
  collider.ShapeBuilt();
  // Without a shape the state stays out of the world with no Bullet object at all.
  if (!collider.CheckShape()) return;
  const glm::vec3 scale = collider.GetTransform().LossyScale();
  std::unique_ptr<btCollisionShape> shape = collider.MakeShape(scale);
  state.Shapes.push_back(std::move(shape));
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(state.Shapes.front().get());
  const Transform& transform = collider.GetTransform();
  state.WrittenPosition = transform.Position();
  state.WrittenRotation = transform.Rotation();
  object->setWorldTransform(ToBt(state.WrittenPosition, state.WrittenRotation) *
                            Offset(ToBt(collider.ShapeOrigin(scale) + collider.Center * scale)));
  object->setFriction(collider.Friction);
  object->setRestitution(collider.Bounciness);
  object->setUserPointer(&state);
  int group = btBroadphaseProxy::StaticFilter;
  int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (collider.IsTrigger) {
    // Triggers follow their object each step and only see moving bodies.
    flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    group = btBroadphaseProxy::SensorTrigger;
    mask = btBroadphaseProxy::DefaultFilter;
    object->setActivationState(DISABLE_DEACTIVATION);
  }
  if (state.Shapes.front()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;  // internal-edge smoothing
  }
  object->setCollisionFlags(flags);
  state.Native = std::move(object);
  in.World.addCollisionObject(state.Native.get(), group, mask);
  state.InWorld = true;
}

}  // namespace Engine
