#pragma once
// Bullet-side state of the physics world; private to the engine's physics sources.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Physics/Collision.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

class Collider;
class HingeJoint;
class Joint;
class Rigidbody;
class SceneObject;
class WheelCollider;

/// One collider inside a body's compound shape.
struct BodyPart {
  Collider* Source = nullptr;
  btTransform Base;  // pose relative to the body object's origin, before the centre-of-mass shift
};

/// One Bullet collision object: a rigid body with the compound of its colliders, or a single
/// static or trigger collider.
struct BodyState {
  std::uint64_t Id = 0;          // creation order: keeps report order repeatable
  Rigidbody* Body = nullptr;     // set for bodies
  Collider* Single = nullptr;    // set for static and trigger colliders
  std::unique_ptr<btCollisionObject> Native;
  std::unique_ptr<btCompoundShape> Compound;
  std::vector<std::unique_ptr<btCollisionShape>> Shapes;
  std::vector<BodyPart> Parts;
  std::vector<Collider*> Members;  // colliders on this state, in registration order, as of the last rebuild
  std::vector<Collider*> Refused;  // members left out of the compound: their shape could not be made
  btVector3 LocalCom{0, 0, 0};   // centre of mass in the body object's space
  glm::vec3 WrittenPosition{0};  // object pose last written by or pushed to the simulation
  glm::quat WrittenRotation{1, 0, 0, 0};
  btTransform LastFinite = btTransform::getIdentity();
  btVector3 LastFiniteLinear{0, 0, 0};
  btVector3 LastFiniteAngular{0, 0, 0};
  // Velocities as the step began: a contact's relative velocity is the approach, not what the
  // solver left of it.
  btVector3 StepStartLinear{0, 0, 0};
  btVector3 StepStartAngular{0, 0, 0};
  bool HasKinematicTarget = false;
  glm::vec3 KinematicPosition{0};
  glm::quat KinematicRotation{1, 0, 0, 0};
  bool InWorld = false;
  bool Dead = false;  // destroyed; dropped at the next flush, so removing many is not quadratic
  std::uint64_t ContinueAskedAt = 0;  // the report gathering that last asked WantsContinue
  bool WantsContinue = false;         // some component of the receiver handles continues

  btRigidBody* RigidBody() const { return Body ? static_cast<btRigidBody*>(Native.get()) : nullptr; }
  /// The object that receives this state's reports.
  SceneObject* Receiver() const;
  /// The collider behind a compound child index (or the single collider).
  Collider* ColliderAt(int childIndex) const;
  /// Moves the centre of mass to `localCom` (body object space) and the compound's children
  /// around it, the object staying where it is; the compound's box follows the children.
  void ShiftCentreOfMass(const btVector3& localCom);
  /// Drops `collider` from the members; its child, if any, stays until the next rebuild but no
  /// longer names it, so a new collider at the same address is not taken for it.
  void Forget(const Collider& collider);
};

struct JointState {
  Joint* Source = nullptr;
  HingeJoint* Hinge = nullptr;  // Source when it is a hinge: its spring acts every step
  std::unique_ptr<btTypedConstraint> Native;
  btJointFeedback Feedback;
};

/// A report waiting for delivery after the step.
struct PendingReport {
  enum class Kind { CollisionBegin, CollisionContinue, CollisionEnd, TriggerEnter, TriggerExit, JointBreak };
  static constexpr std::uint32_t NoRecord = ~0u;
  Kind What = Kind::CollisionBegin;
  Handle<SceneObject> Receiver;
  std::uint32_t Record = NoRecord;  // collisions: index into ContactStore::Records
  Handle<Collider> Other;           // triggers
  float BreakForce = 0;             // joint breaks
};

/// The contact bookkeeping of the world, kept from step to step. Every list keeps its capacity,
/// so a step with the contacts of the last one allocates nothing.
struct ContactStore {
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // state ids, older first
  struct PairInfo {
    BodyState* A = nullptr;
    BodyState* B = nullptr;
    bool Trigger = false;
  };
  struct TouchingPair {
    PairKey Key;
    PairInfo Info;
  };
  /// What one manifold pushed the older state of its pair with, in one sub-step.
  struct ManifoldImpulse {
    PairKey Key;
    btVector3 Impulse;
  };
  /// One of this step's manifolds, by its index in Bullet's dispatcher.
  struct ManifoldRef {
    PairKey Key;
    int Index = 0;
    bool Swapped = false;  // Bullet's body 0 is the pair's B
    PairInfo Info;
  };
  /// A pair touching after this step, with the records built for its two sides.
  struct PairContacts {
    PairKey Key;
    PairInfo Info;
    Collider* FirstA = nullptr;  // the colliders of the first touching contact
    Collider* FirstB = nullptr;
    std::uint32_t RecordA = PendingReport::NoRecord;
    std::uint32_t RecordB = PendingReport::NoRecord;
    btVector3 Impulse{0, 0, 0};
    bool Began = false;      // not touching after the last step
    bool WantsA = false;     // a record is built for A's side
    bool WantsB = false;
    bool Touches = false;    // some contact is within touching distance
    bool Dropped = false;    // a begin left out by the report limit: it begins on a later step
  };

  std::vector<TouchingPair> Touching;       // pairs in contact after the last step, by key
  std::vector<ManifoldImpulse> Impulses;    // this step's, in sub-step and manifold order
  std::vector<ManifoldRef> Manifolds;       // this step's, by key then index
  std::vector<PairContacts> Now;            // this step's touching pairs, by key
  std::vector<Collision> Records;           // reused between steps; reports refer to them by index
  std::size_t RecordsUsed = 0;              // by reports not yet delivered
  std::uint64_t Gathers = 0;                // report gatherings so far
  std::size_t ContinueRecords = 0;          // built by the last gathering, one per side
};

/// Refuses new overlapping pairs once Bullet's pair cache holds Max of them: with everything in
/// one spot the pairs (and their contact manifolds) would grow with the square of the count.
struct PairFilter final : btOverlapFilterCallback {
  const btOverlappingPairCache* Cache = nullptr;
  int Max = 1;
  mutable bool Refused = false;  // an overlap was refused since this was last cleared
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    const bool collides = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                          (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
    if (!collides) return false;
    if (Cache->getNumOverlappingPairs() < Max) return true;
    Refused = true;
    return false;
  }
};

/// Components registered with the world, in registration order. Removing one only empties its
/// slot; the list closes up at the next flush, so a scene unloading thousands is not quadratic.
template <class T>
struct Registry {
  std::vector<T*> Items;  // nulls where removed, until Close()
  std::size_t Count = 0;  // the registered ones
  bool HasGaps = false;

  void Add(T& item) {
    item._Slot = Items.size();
    Items.push_back(&item);
    ++Count;
  }
  void Remove(T& item) {
    if (item._Slot >= Items.size() || Items[item._Slot] != &item) return;
    Items[item._Slot] = nullptr;
    --Count;
    HasGaps = true;
  }
  void Close() {
    if (!HasGaps) return;
    std::erase(Items, nullptr);
    for (std::size_t i = 0; i < Items.size(); ++i) Items[i]->_Slot = i;
    HasGaps = false;
  }
};

/// What lies under one vehicle, gathered from the broadphase once per step for all of its
/// wheels' ground probes. Valid only while the wheels step and nothing enters or leaves the world.
struct ProbeRegion {
  const Rigidbody* Owner = nullptr;  // the body whose wheels it serves; null when there is none
  btVector3 Min{0, 0, 0};
  btVector3 Max{0, 0, 0};
  std::vector<btBroadphaseProxy*> Proxies;  // reused from vehicle to vehicle
};

struct PhysicsInternals {
  btDefaultCollisionConfiguration Configuration;
  btCollisionDispatcher Dispatcher{&Configuration};
  btDbvtBroadphase Broadphase;
  btSequentialImpulseConstraintSolver Solver;
  btDiscreteDynamicsWorld World{&Dispatcher, &Broadphase, &Solver, &Configuration};

  Registry<Rigidbody> Bodies;
  Registry<Collider> Colliders;
  std::vector<WheelCollider*> Wheels;
  ProbeRegion Region;
  std::vector<std::unique_ptr<JointState>> Joints;
  std::vector<Joint*> PendingJoints;  // enabled, constraint not built yet
  std::vector<std::unique_ptr<BodyState>> States;
  std::uint64_t NextStateId = 1;
  bool TopologyDirty = false;
  bool HasDead = false;  // some state is Dead
  PairFilter Pairs;
  LimitNotice BodyLimit;
  LimitNotice PairLimit;
  LimitNotice ReportLimit;

  ContactStore Contacts;
  struct HeldForce {
    btRigidBody* Body;
    btVector3 Force;
    btVector3 Torque;
  };
  std::vector<HeldForce> HeldForces;  // reused every step
  std::vector<PendingReport> Reports;
  std::vector<Handle<Component>> Listeners;  // delivery's copy of a receiver's components, reused
};

}  // namespace Engine
