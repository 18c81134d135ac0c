#include "Engine/Physics/PhysicsWorld.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <fmt/format.h>

#include "BulletMath.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Scene/SceneObject.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

bool IsFinite(const btVector3& v) { return Engine::IsFinite(ToGlm(v)); }

bool IsFinite(const btTransform& t) { return IsFinite(t.getOrigin()) && Engine::IsFinite(ToGlm(t.getRotation())); }

// Smooths contacts on the shared edges of triangle meshes so bodies slide over them without
// bumping. Bullet calls it for objects flagged with a custom material callback.
bool AdjustInternalEdges(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                         const btCollisionObjectWrapper* wrap1, int part1, int index1) {
  (void)part0;
  (void)index0;
  if (wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    btAdjustInternalEdgeContacts(point, wrap1, wrap0, part1, index1);
  } else if (wrap0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    btAdjustInternalEdgeContacts(point, wrap0, wrap1, part0, index0);
  }
  return true;
}

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

SceneObject* BodyState::Receiver() const {
  if (Body) return &Body->GetSceneObject();
  return Single ? &Single->GetSceneObject() : nullptr;
}

Collider* BodyState::ColliderAt(int childIndex) const {
  if (Single) return Single;
  if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < Parts.size()) return Parts[childIndex].Source;
  return Parts.empty() ? nullptr : Parts.front().Source;
}

PhysicsWorld::PhysicsWorld(Runtime& runtime) : _Runtime(runtime), _Internals(std::make_unique<PhysicsInternals>()) {
  btOverlappingPairCache* pairs = _Internals->Broadphase.getOverlappingPairCache();
  _Internals->Pairs.Cache = pairs;
  _Internals->Pairs.Max = SceneLimits{}.MaxContactPairs;
  pairs->setOverlapFilterCallback(&_Internals->Pairs);
  _Internals->World.setGravity(ToBt(Settings.Gravity));
  _Internals->World.getSolverInfo().m_numIterations = Settings.SolverIterations;
  gContactAddedCallback = AdjustInternalEdges;  // Bullet's one global hook; every world sets the same
}

void PhysicsWorld::StepBullet(float dt) {
  PhysicsInternals& in = *_Internals;
  const int substeps = std::clamp(Settings.Substeps, 1, 8);
  const float sub = dt / static_cast<float>(substeps);
  in.Contacts.Impulses.clear();
  // Bullet clears forces after every call, so the step's forces are put back for each sub-step;
  // one call per sub-step (rather than Bullet's own accumulator) keeps the count exact.
  in.HeldForces.clear();
  for (auto& state : in.States) {
    btRigidBody* body = state->RigidBody();
    if (!body) continue;
    in.HeldForces.push_back({body, body->getTotalForce(), body->getTotalTorque()});
    state->StepStartLinear = body->getLinearVelocity();
    state->StepStartAngular = body->getAngularVelocity();
  }
  for (int i = 0; i < substeps; ++i) {
    if (i > 0) {
      for (const auto& held : in.HeldForces) {
        held.Body->applyCentralForce(held.Force);
        held.Body->applyTorque(held.Torque);
      }
    }
    in.World.stepSimulation(sub, 0, sub);
    AccumulateImpulses();
  }
}

PhysicsWorld::~PhysicsWorld() {
  PhysicsInternals& in = *_Internals;
  for (auto& joint : in.Joints) in.World.removeConstraint(joint->Native.get());
  in.Joints.clear();
  for (auto& state : in.States) {
    if (!state->Dead) DestroyState(*state);
  }
  DropDeadStates();
}

std::size_t PhysicsWorld::BodyCount() const { return _Internals->Bodies.Count; }

// ---- registration ----

const SceneLimits& PhysicsWorld::Limits() const { return _Runtime.GetScene().Limits; }

void PhysicsWorld::AddBody(Rigidbody& body) {
  PhysicsInternals& in = *_Internals;
  const int limit = std::max(Limits().MaxRigidbodies, 1);
  body._LeftOut = in.Bodies.Count >= static_cast<std::size_t>(limit);
  in.BodyLimit.Note(body._LeftOut, in.Bodies.Count, limit, "MaxRigidbodies", [&] {
    return fmt::format("\"{}\" and later bodies stay still and nothing hits them", body.GetSceneObject().Name);
  });
  if (body._LeftOut) return;
  in.Bodies.Add(body);
  in.TopologyDirty = true;
  ApplyPairLimit();
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  PhysicsInternals& in = *_Internals;
  if (body._LeftOut) {
    body._LeftOut = false;
    in.TopologyDirty = true;  // its colliders, left out with it, may now be static ones
    return;
  }
  in.Bodies.Remove(body);
  // Joints on or to this body lose their constraint; they are rebuilt if the body comes back.
  for (std::size_t i = 0; i < in.Joints.size();) {
    Joint* joint = in.Joints[i]->Source;
    if (joint->Body() == &body || joint->ConnectedBody.Get() == &body) {
      RemoveJointState(*joint);
      in.PendingJoints.push_back(joint);
    } else {
      ++i;
    }
  }
  if (body._State) DestroyState(*body._State);
  in.TopologyDirty = true;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  _Internals->Colliders.Add(collider);
  _Internals->TopologyDirty = true;
  ApplyPairLimit();
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  _Internals->Colliders.Remove(collider);
  if (BodyState* state = collider._State) {
    state->Forget(collider);
    if (state->Single == &collider) DestroyState(*state);
  }
  collider._State = nullptr;
  _Internals->TopologyDirty = true;
}

void PhysicsWorld::ShapeChanged(Collider& /*collider*/) { _Internals->TopologyDirty = true; }

void PhysicsWorld::AddJoint(Joint& joint) { _Internals->PendingJoints.push_back(&joint); }

void PhysicsWorld::RemoveJoint(Joint& joint) {
  EraseValue(_Internals->PendingJoints, &joint);
  RemoveJointState(joint);
}

void PhysicsWorld::AddWheel(WheelCollider& wheel) { _Internals->Wheels.push_back(&wheel); }

void PhysicsWorld::RemoveWheel(WheelCollider& wheel) { EraseValue(_Internals->Wheels, &wheel); }

void PhysicsWorld::DestroyState(BodyState& state) {
  PhysicsInternals& in = *_Internals;
  if (state.Body) state.Body->_State = nullptr;
  for (Collider* collider : state.Members) {
    if (collider->_State == &state) collider->_State = nullptr;
  }
  if (state.Single && state.Single->_State == &state) state.Single->_State = nullptr;
  // Nothing of the components is reachable from here on; the state, and its Bullet object, go at
  // the next flush (every query flushes first).
  state.Body = nullptr;
  state.Single = nullptr;
  state.Members.clear();
  state.Refused.clear();
  state.Parts.clear();
  state.Dead = true;
  in.HasDead = true;
}

namespace {

bool IsDead(const btBroadphaseProxy* proxy) {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const auto* state = object ? static_cast<const BodyState*>(object->getUserPointer()) : nullptr;
  return state && state->Dead;
}

// Bullet looks through every overlapping pair for each object it removes; with many removed at
// once (a scene unloading) that is the square of the count, so their pairs go first, in one pass.
struct DeadPairs final : btOverlapCallback {
  bool processOverlap(btBroadphasePair& pair) override { return IsDead(pair.m_pProxy0) || IsDead(pair.m_pProxy1); }
};

}  // namespace

void PhysicsWorld::DropDeadStates() {
  PhysicsInternals& in = *_Internals;
  in.HasDead = false;
  DeadPairs dead;
  in.Broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&dead, &in.Dispatcher);
  // Bullet finds each body it removes by a search from the front of its list of moving bodies;
  // taking the dead in that list's own order keeps every search short.
  btAlignedObjectArray<btRigidBody*>& moving = in.World.getNonStaticRigidBodies();
  for (int i = 0; i < moving.size();) {
    auto* state = static_cast<BodyState*>(moving[i]->getUserPointer());
    if (state && state->Dead) {
      in.World.removeRigidBody(moving[i]);  // moves the last body into slot i
      state->InWorld = false;
    } else {
      ++i;
    }
  }
  for (auto& state : in.States) {
    if (!state->Dead || !state->InWorld) continue;
    in.World.removeCollisionObject(state->Native.get());
    state->InWorld = false;
  }
  std::erase_if(in.Contacts.Touching, [](const auto& entry) { return entry.Info.A->Dead || entry.Info.B->Dead; });
  std::erase_if(in.States, [](const std::unique_ptr<BodyState>& s) { return s->Dead; });
}

// ---- the step ----

void PhysicsWorld::Flush() {
  // The proxies a probe region holds may be about to leave the world.
  if (_Internals->HasDead || _Internals->TopologyDirty) _Internals->Region.Owner = nullptr;
  _Internals->Bodies.Close();
  _Internals->Colliders.Close();
  if (_Internals->HasDead) DropDeadStates();
  if (_Internals->TopologyDirty) RebuildTopology();
  if (!_Internals->PendingJoints.empty()) BuildPendingJoints();
}

void PhysicsWorld::FixedStep(float dt) {
  PhysicsInternals& in = *_Internals;
  in.World.setGravity(ToBt(Settings.Gravity));
  in.World.getSolverInfo().m_numIterations = Settings.SolverIterations;
  ApplyPairLimit();
  // A mesh collider whose mesh was edited (a dent) gets its new shape before the step.
  in.Colliders.Close();
  for (Collider* collider : in.Colliders.Items) {
    if (collider->ShapeOutdated()) in.TopologyDirty = true;
  }
  Flush();
  SyncIn(dt);
  ApplyJointSprings();
  SimulateWheels(dt);
  StepBullet(dt);
  CheckPairLimit();
  SyncOut();
  CheckJoints();
  GatherContacts();
}

// Pairs appear as objects enter the world and as they move; the scene is alive at both.
void PhysicsWorld::ApplyPairLimit() { _Internals->Pairs.Max = std::max(Limits().MaxContactPairs, 1); }

void PhysicsWorld::CheckPairLimit() {
  PhysicsInternals& in = *_Internals;
  const auto pairs = static_cast<std::size_t>(in.Pairs.Cache->getNumOverlappingPairs());
  in.PairLimit.Note(in.Pairs.Refused, pairs, in.Pairs.Max, "MaxContactPairs",
                    [] { return "more colliders overlap; the newest pass through each other"; });
  in.Pairs.Refused = false;
}

void PhysicsWorld::SyncIn(float dt) {
  for (auto& statePtr : _Internals->States) {
    BodyState& state = *statePtr;
    SceneObject* owner = state.Receiver();
    if (!owner || !state.Native) continue;  // a collider without a shape has nothing to move
    const Transform& transform = owner->GetTransform();
    glm::vec3 position = transform.Position();
    glm::quat rotation = transform.Rotation();
    btRigidBody* body = state.RigidBody();
    if (body && state.Body->IsKinematic && state.HasKinematicTarget) {
      position = state.KinematicPosition;  // the object follows once the step has run (SyncOut)
      rotation = state.KinematicRotation;
    }
    const bool moved = position != state.WrittenPosition || rotation != state.WrittenRotation;
    if (body && !state.Body->IsKinematic) {
      if (moved) {  // teleported by game code
        const btTransform pose = ToBt(position, rotation) * btTransform(btQuaternion::getIdentity(), state.LocalCom);
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        body->activate(true);
        state.WrittenPosition = position;
        state.WrittenRotation = rotation;
      }
      // Linear drag as "loses Drag × dt of itself per step", not Bullet's exponential damping.
      const float keep = std::max(0.0f, 1.0f - state.Body->Drag * dt);
      const float keepSpin = std::max(0.0f, 1.0f - state.Body->AngularDrag * dt);
      if (keep != 1.0f) body->setLinearVelocity(body->getLinearVelocity() * keep);
      if (keepSpin != 1.0f) body->setAngularVelocity(body->getAngularVelocity() * keepSpin);
      continue;
    }
    if (!moved && !body) continue;
    const glm::vec3 scale = state.Single ? state.Single->GetTransform().LossyScale() : glm::vec3(1);
    btTransform pose = ToBt(position, rotation);
    if (state.Single) pose = pose * btTransform(btQuaternion::getIdentity(),
                                                ToBt(state.Single->ShapeOrigin(scale) + state.Single->Center * scale));
    else pose = pose * btTransform(btQuaternion::getIdentity(), state.LocalCom);
    if (body) {  // kinematic: reach the pose over the step so what it pushes gets the right speed
      const btTransform from = body->getWorldTransform();
      btVector3 linear(0, 0, 0), angular(0, 0, 0);
      if (moved && dt > 0) btTransformUtil::calculateVelocity(from, pose, dt, linear, angular);
      body->setLinearVelocity(linear);
      body->setAngularVelocity(angular);
      body->setInterpolationWorldTransform(from);
    }
    state.Native->setWorldTransform(pose);
    if (state.InWorld) _Internals->World.updateSingleAabb(state.Native.get());
    state.WrittenPosition = position;
    state.WrittenRotation = rotation;
  }
}

void PhysicsWorld::SyncOut() {
  for (auto& statePtr : _Internals->States) {
    BodyState& state = *statePtr;
    btRigidBody* body = state.RigidBody();
    if (!body) continue;
    if (state.Body->IsKinematic) {
      if (state.HasKinematicTarget) ArriveAtKinematicTarget(state);
      continue;
    }
    btTransform pose = body->getWorldTransform();
    if (!IsFinite(pose) || !IsFinite(body->getLinearVelocity()) || !IsFinite(body->getAngularVelocity())) {
      Log::Error("Physics: body \"{}\" became non-finite; restored to its last finite state",
                 state.Body->GetSceneObject().Name);
      body->setWorldTransform(state.LastFinite);
      body->setInterpolationWorldTransform(state.LastFinite);
      body->setLinearVelocity(state.LastFiniteLinear);
      body->setAngularVelocity(state.LastFiniteAngular);
      body->clearForces();
      pose = state.LastFinite;
    } else {
      state.LastFinite = pose;
      state.LastFiniteLinear = body->getLinearVelocity();
      state.LastFiniteAngular = body->getAngularVelocity();
    }
    const btTransform objectPose = pose * btTransform(btQuaternion::getIdentity(), -state.LocalCom);
    const glm::vec3 position = ToGlm(objectPose.getOrigin());
    const glm::quat rotation = glm::normalize(ToGlm(objectPose.getRotation()));
    state.Body->GetTransform().SetPositionAndRotation(position, rotation);
    // Read back what the transform holds: a parent's rounding must not look like a teleport.
    state.WrittenPosition = state.Body->GetTransform().Position();
    state.WrittenRotation = state.Body->GetTransform().Rotation();
  }
}

void PhysicsWorld::ArriveAtKinematicTarget(BodyState& state) {
  state.HasKinematicTarget = false;
  Transform& transform = state.Body->GetTransform();
  transform.SetPositionAndRotation(state.KinematicPosition, state.KinematicRotation);
  // As for dynamic bodies: what the transform holds, so the next step does not see a teleport.
  state.WrittenPosition = transform.Position();
  state.WrittenRotation = transform.Rotation();
}

void PhysicsWorld::DeliverReports() {
  PhysicsInternals& in = *_Internals;
  // Taken out while handlers run: anything they cause to be queued goes into fresh lists.
  std::vector<PendingReport> reports;
  std::vector<Collision> records;
  std::vector<Handle<Component>> components;
  reports.swap(in.Reports);
  records.swap(in.Contacts.Records);
  components.swap(in.Listeners);
  in.Contacts.RecordsUsed = 0;
  for (PendingReport& report : reports) {
    SceneObject* receiver = report.Receiver.Get();
    if (!receiver || receiver->DestroyQueued()) continue;
    // Copy the list: a handler may add or remove components.
    components.clear();
    for (const auto& component : receiver->Components()) components.emplace_back(component.get());
    for (Handle<Component>& handle : components) {
      Component* component = handle.Get();
      if (!component || !component->IsActiveAndEnabled()) continue;
      switch (report.What) {
        case PendingReport::Kind::CollisionBegin: component->OnCollisionBegin(records[report.Record]); break;
        case PendingReport::Kind::CollisionContinue: component->OnCollisionContinue(records[report.Record]); break;
        case PendingReport::Kind::CollisionEnd: component->OnCollisionEnd(records[report.Record]); break;
        case PendingReport::Kind::TriggerEnter:
          if (Collider* other = report.Other.Get()) component->OnTriggerEnter(*other);
          break;
        case PendingReport::Kind::TriggerExit:
          if (Collider* other = report.Other.Get()) component->OnTriggerExit(*other);
          break;
        case PendingReport::Kind::JointBreak: component->OnJointBreak(report.BreakForce); break;
      }
    }
  }
  // Hand the storage back so the next step queues without allocating.
  reports.clear();
  components.clear();
  if (in.Reports.empty()) in.Reports.swap(reports);
  if (in.Contacts.Records.empty()) in.Contacts.Records.swap(records);
  if (in.Listeners.empty()) in.Listeners.swap(components);
}

}  // namespace Engine
