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

template <class T>
bool Contains(const std::vector<T*>& list, const T* value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool HasPart(const BodyState& state, const Collider* collider) {
  return std::any_of(state.Parts.begin(), state.Parts.end(), [&](const BodyPart& p) { return p.Source == collider; });
}

// Bullet drops the contacts of a body whose compound changed at its pairs' next narrow phase, but
// a sleeping pair keeps them, naming children by index: the removed child's go, and the child
// that took its slot is renamed. True when the body stopped touching something by it.
bool RenumberContacts(btDispatcher& dispatcher, const btCollisionObject* body, int removed, int moved) {
  std::vector<std::pair<const btCollisionObject*, bool>> touched;  // other object, still touched
  for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const bool first = manifold->getBody0() == body;
    if (!first && manifold->getBody1() != body) continue;
    const bool had = manifold->getNumContacts() > 0;
    for (int i = manifold->getNumContacts() - 1; i >= 0; --i) {
      int& child = first ? manifold->getContactPoint(i).m_index0 : manifold->getContactPoint(i).m_index1;
      if (child == removed) {
        manifold->removeContactPoint(i);
      } else if (child == moved) {
        child = removed;
      }
    }
    if (!had) continue;
    const btCollisionObject* other = first ? manifold->getBody1() : manifold->getBody0();
    auto entry = std::find_if(touched.begin(), touched.end(), [&](const auto& t) { return t.first == other; });
    if (entry == touched.end()) entry = touched.insert(touched.end(), {other, false});
    entry->second = entry->second || manifold->getNumContacts() > 0;
  }
  return std::any_of(touched.begin(), touched.end(), [](const auto& t) { return !t.second; });
}

// Takes child `index` out of the compound the way Bullet does, the last child moving into its
// slot, and keeps the parts, shapes and contacts in that order. True when a touch was lost.
bool RemoveChild(BodyState& state, btDispatcher& dispatcher, std::size_t index) {
  const std::size_t last = state.Parts.size() - 1;
  state.Compound->removeChildShapeByIndex(static_cast<int>(index));
  const bool lost = RenumberContacts(dispatcher, state.Native.get(), static_cast<int>(index), static_cast<int>(last));
  state.Parts[index] = state.Parts[last];
  state.Shapes[index] = std::move(state.Shapes[last]);
  state.Parts.pop_back();
  state.Shapes.pop_back();
  return lost;
}

using MadeShapes = std::vector<std::pair<Collider*, std::unique_ptr<btCollisionShape>>>;

// Puts the made shapes into a body's compound: `swapped` replace their collider's child, the
// `removed` children (ascending) leave, `added` join at the end. True when the body must wake:
// it lost a touch, or a new child may overlap something.
bool ApplyParts(BodyState& state, btDispatcher& dispatcher, MadeShapes swapped, const std::vector<std::size_t>& removed,
                MadeShapes added) {
  const Transform& root = state.Body->GetTransform();
  btCompoundShapeChild* children = state.Compound->getChildList();
  for (auto& [collider, shape] : swapped) {
    const auto i = static_cast<std::size_t>(
        std::find_if(state.Parts.begin(), state.Parts.end(), [&](const BodyPart& p) { return p.Source == collider; }) -
        state.Parts.begin());
    state.Parts[i].Base = PartBase(root, *collider, collider->GetTransform().LossyScale());
    children[i].m_childShape = shape.get();
    children[i].m_childMargin = shape->getMargin();
    state.Shapes[i] = std::move(shape);
  }
  bool wake = !added.empty();
  // From the back, so the children still to go keep their slots.
  for (auto i = removed.rbegin(); i != removed.rend(); ++i) wake = RemoveChild(state, dispatcher, *i) || wake;
  for (auto& [collider, shape] : added) {
    const BodyPart part{collider, PartBase(root, *collider, collider->GetTransform().LossyScale())};
    state.Compound->addChildShape(Offset(-state.LocalCom) * part.Base, shape.get());
    state.Parts.push_back(part);
    state.Shapes.push_back(std::move(shape));
  }
  return wake;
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
// of their shapes must be made again. A refused collider whose inputs changed is tried again.
PhysicsWorld::PartsChange PhysicsWorld::CompareParts(const BodyState& state) {
  if (state.Members.size() != state.Parts.size() + state.Refused.size()) return PartsChange::Members;
  PartsChange change = PartsChange::None;
  for (const Collider* collider : state.Members) {
    if (HasPart(state, collider)) {
      if (collider->ShapeOutdated()) change = PartsChange::Shapes;
    } else if (!Contains(state.Refused, collider) || collider->ShapeOutdated()) {
      return PartsChange::Members;
    }
  }
  return change;
}

void BodyState::Forget(const Collider& collider) {
  std::erase(Members, &collider);
  std::erase(Refused, &collider);
  for (BodyPart& part : Parts) {
    if (part.Source == &collider) part.Source = nullptr;
  }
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
  // Taking a body out of the world drops its contacts and warm start, and wakes it; its compound
  // is changed in place instead where it can be.
  if (state.InWorld) {
    if (CompareParts(state) == PartsChange::None || ReshapeParts(state)) return;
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
  state.Refused.clear();
  for (Collider* collider : state.Members) {
    std::unique_ptr<btCollisionShape> shape = MakePart(state, *collider);
    if (!shape) continue;
    state.Parts.push_back({collider, PartBase(root, *collider, collider->GetTransform().LossyScale())});
    state.Shapes.push_back(std::move(shape));
  }
}

std::unique_ptr<btCollisionShape> PhysicsWorld::MakePart(BodyState& state, Collider& collider) {
  // A refused shape counts as built: it is not tried again until its inputs change.
  if (!collider.CheckShape()) {
    collider.ShapeBuilt();
    if (!Contains(state.Refused, &collider)) state.Refused.push_back(&collider);
    return nullptr;
  }
  std::unique_ptr<btCollisionShape> shape = collider.MakeShape(collider.GetTransform().LossyScale());
  if (!shape->isConvex() && shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
    Log::Error("Physics: object \"{}\": a mesh collider on a moving body must be convex; skipped",
               collider.GetSceneObject().Name);
    return nullptr;
  }
  collider.ShapeBuilt();
  std::erase(state.Refused, &collider);
  return shape;
}

// Bullet keeps a collision algorithm per child, chosen by its shape type, and rebuilds them all
// when the compound's revision changes (a child added or removed): that costs the body's contacts
// their warm start for one step, far less than leaving the world. A shape of the same type is
// swapped in without that.
bool PhysicsWorld::ReshapeParts(BodyState& state) {
  if (state.Parts.empty()) return false;  // the stand-in sphere, or a rebuild asked for
  // Every change is made ready first, so a body that must be rebuilt is left untouched.
  MadeShapes swapped;
  MadeShapes added;
  std::vector<std::size_t> removed;
  for (std::size_t i = 0; i < state.Parts.size(); ++i) {
    Collider* collider = state.Parts[i].Source;
    if (!collider || !Contains(state.Members, collider)) {
      removed.push_back(i);
    } else if (collider->ShapeOutdated()) {
      std::unique_ptr<btCollisionShape> shape = MakePart(state, *collider);
      if (!shape || shape->getShapeType() != state.Shapes[i]->getShapeType()) removed.push_back(i);
      if (!shape) continue;
      (!removed.empty() && removed.back() == i ? added : swapped).emplace_back(collider, std::move(shape));
    }
  }
  for (Collider* collider : state.Members) {
    if (HasPart(state, collider) || (Contains(state.Refused, collider) && !collider->ShapeOutdated())) continue;
    if (std::unique_ptr<btCollisionShape> shape = MakePart(state, *collider)) added.emplace_back(collider, std::move(shape));
  }
  if (removed.size() == state.Parts.size() && added.empty()) return false;  // nothing left: the stand-in
  const bool wake = ApplyParts(state, _Internals->Dispatcher, std::move(swapped), removed, std::move(added));
  Rigidbody& body = *state.Body;
  state.ShiftCentreOfMass(body._CenterOfMassSet ? ToBt(body._CenterOfMass) : ComputeCentreOfMass(state));
  body.ApplyInertia();
  if (wake) state.RigidBody()->activate(true);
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
    // Triggers follow their object each step. A fixed one only sees moving bodies; one riding
    // a body moves itself, so it sees fixed and kinematic objects too (a car's volume, a wall).
    flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    group = btBroadphaseProxy::SensorTrigger;
    mask = btBroadphaseProxy::DefaultFilter;
    if (collider.AttachedRigidbody()) mask |= btBroadphaseProxy::StaticFilter;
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
