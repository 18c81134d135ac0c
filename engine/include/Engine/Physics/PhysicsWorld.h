#pragma once
// Rigid-body simulation on Bullet: bodies, static colliders, triggers, ray casts, joints and
// wheel colliders, stepped once per fixed step. Reports are buffered during the step and
// delivered after it, so handlers may change the world freely. The live scene's SceneLimits
// bound the bodies simulated, the overlapping pairs tracked and the pairs reported per step.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Physics/Collision.h"
#include "Engine/Runtime.h"

class btCollisionShape;

namespace Engine {

class Collider;
class Joint;
class Rigidbody;
class WheelCollider;
struct BodyState;
struct PhysicsInternals;

struct PhysicsSettings {
  glm::vec3 Gravity{0, -9.81f, 0};  ///< m/s²
  bool QueriesHitTriggers = false;  ///< whether ray casts see trigger colliders
  int SolverIterations = 10;
  /// Bullet sub-steps per fixed step, 1..8. Three keep a free fall within 1 % of g t²/2 at the
  /// default 0.02 s step; wheel and game forces hold over the whole fixed step.
  int Substeps = 3;
  /// Whether a vehicle's wheels share one broadphase query for their ground probes. Off, each
  /// probe walks the broadphase itself: the same hits, for checking and measuring.
  bool ShareWheelProbes = true;
};

class PhysicsWorld final : public System {
 public:
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;

  PhysicsSettings Settings;

  void FixedStep(float dt) override;
  void DeliverReports() override;

  /// Closest hit along a ray against colliders whose object layer is in `layerMask`; colliders of
  /// the bodies in `ignore` (a vehicle's own body and parts) are skipped, null entries ignored. A
  /// zero or non-finite ray hits nothing. Queries flush pending registrations first, so what was
  /// added this frame is hit.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask, std::span<const Rigidbody* const> ignore);
  /// As above, skipping the one body `ignore` (none when null).
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask = 0xffffffffu, const Rigidbody* ignore = nullptr) {
    return Raycast(origin, direction, maxDistance, hit, layerMask, IgnoreOne(ignore));
  }
  /// Every hit along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                     std::uint32_t layerMask = 0xffffffffu);
  /// Closest hit of a sphere of `radius` m (> 0, else nothing is hit) swept along a ray; the
  /// point is where the sphere first touches, the distance how far its centre travelled.
  bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                  std::uint32_t layerMask, std::span<const Rigidbody* const> ignore);
  bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                  std::uint32_t layerMask = 0xffffffffu, const Rigidbody* ignore = nullptr) {
    return SphereCast(origin, radius, direction, maxDistance, hit, layerMask, IgnoreOne(ignore));
  }

  std::size_t BodyCount() const;
  /// Collision records the last step built for continue reports, one per receiving side; an
  /// object none of whose components handles continues costs none.
  std::size_t ContinueRecordsBuilt() const;
  /// A hash of every body's pose and velocities, bit for bit, in creation order: two runs that
  /// hash the same simulated the same thing.
  std::uint64_t StateHash() const;
  /// Applies pending registrations and shape changes now (the step does it by itself); queries
  /// and body accessors call it so a body created this frame can be read at once.
  void Flush();
  /// Steps every wheel collider once, as the fixed step does before Bullet's (benchmarks time it alone).
  void SimulateWheels(float dt);
  /// Bullet's world, for the few places that need it (vehicle baselines in benchmarks).
  PhysicsInternals& Internals() { return *_Internals; }

  // Registration, called by the components as they are enabled and disabled.
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ShapeChanged(Collider& collider);
  void AddJoint(Joint& joint);
  void RemoveJoint(Joint& joint);
  void AddWheel(WheelCollider& wheel);
  void RemoveWheel(WheelCollider& wheel);

 private:
  friend class Rigidbody;
  friend class Collider;
  static std::span<const Rigidbody* const> IgnoreOne(const Rigidbody* const& body) {
    return body ? std::span<const Rigidbody* const>(&body, 1) : std::span<const Rigidbody* const>();
  }
  enum class PartsChange { None, Shapes, Members };
  void RebuildTopology();
  static PartsChange CompareParts(const BodyState& state);
  void BuildBody(BodyState& state);
  void CollectParts(BodyState& state);
  /// The shape of `collider` as a part of its body, or nullptr when it has none (refused ones are
  /// noted in the state's Refused list and not tried again until their inputs change).
  std::unique_ptr<btCollisionShape> MakePart(BodyState& state, Collider& collider);
  /// Brings a body's compound up to date in place, keeping the body in the world: removed
  /// colliders leave it, new ones join it, outdated shapes are swapped in. False (nothing
  /// changed) when the body must be rebuilt: it has no collider left, or had none.
  bool ReshapeParts(BodyState& state);
  void PlaceBody(BodyState& state);
  void BuildSingle(BodyState& state);
  void DestroyState(BodyState& state);
  void DropDeadStates();
  const SceneLimits& Limits() const;
  void ApplyPairLimit();
  void CheckPairLimit();
  void BuildPendingJoints();
  void RemoveJointState(Joint& joint);
  void SyncIn(float dt);
  void SyncOut();
  /// A kinematic body's object takes the pose its move asked for, once the step has carried it there.
  static void ArriveAtKinematicTarget(BodyState& state);
  void CheckJoints();
  void ApplyJointSprings();
  void GatherContacts();
  void AccumulateImpulses();
  void StepBullet(float dt);
  /// Gathers the probe region of the wheels from `first` on that share its body.
  void GatherProbeRegion(std::size_t first);

  Runtime& _Runtime;
  std::unique_ptr<PhysicsInternals> _Internals;
};

}  // namespace Engine
