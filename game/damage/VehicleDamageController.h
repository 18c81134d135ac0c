#pragma once
// Dents a vehicle's meshes where it is hit, and hands the hits on to its damageable, movable and
// detachable parts.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Core/Curve.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Gizmos.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"
#include "common/Action.h"
#include "damage/DamageData.h"
#include "damage/DamageMeshData.h"
#include "damage/DamageableObjectData.h"
#include "damage/DetachableObjectHost.h"
#include "damage/IDetachableDamage.h"
#include "damage/MoveableDO.h"

namespace Torvan {

/// Sits on the vehicle's root object next to its Rigidbody. It takes the collisions of its
/// VehicleController (or, without one, the body's own reports), and for each accepted collision
/// turns up to MaxContactPoints contacts into DamageData: vertices of the deformable meshes near
/// the contact move along the force, parts near it gather damage, movable parts are pushed and
/// detachable parts weakened. At the end of the collision the meshes and their colliders are
/// written back once and each part takes its strongest hit once. Nothing restores a dent.
///
/// Required configuration: a Rigidbody on its own object and an authored DamageDistanceCurve.
/// Without either, one error line at set-up and the vehicle takes no damage at all.
class VehicleDamageController : public Engine::Component, public IDetachableObjectHost, public Engine::IGizmoSource {
 public:
  static constexpr std::size_t GizmoCount = 20;

  // ---- authored ----
  /// >= 0, overall scale of collision strength, damage and deformation.
  float DamageFactor = 1.0f;
  /// > 0, longest force vector a contact may carry; also the force at which the deformation
  /// radius reaches MaxDeformRadiusInMaxMag.
  float MaxCollisionMagnitude = 50.0f;
  /// >= 0, upper limit of the scaled impulse (N·s × 0.001) used for continuing contacts.
  float MaxImpulseMagnitude = 35.0f;
  /// m, deformation radius for a force of MaxCollisionMagnitude when every factor is 1.
  float MaxDeformRadiusInMaxMag = 3.0f;
  /// >= 0, scale of vertex and part displacement.
  float DeformMultiplier = 0.3f;
  /// At most this many contacts of one collision report are used; <= 0 uses none.
  std::int32_t MaxContactPoints = 2;
  /// s of game time that must pass after a processed collision before the next is accepted.
  float MinTimeBetweenCollisions = 0.1f;
  /// Falloff weight over the squared normalised distance (0 at the contact, 1 at the radius).
  /// Required: left empty, the vehicle takes no damage (one error line at set-up).
  Engine::Curve DamageDistanceCurve;
  /// Modulate vertex displacement with 2D noise over the local x and y.
  bool UseNoise = true;
  /// Frequency of that noise over local vertex coordinates.
  std::int32_t NoiseSize = 10;
  /// Recompute mesh normals after each write-back.
  bool CalculateNormals = true;
  /// Renderable meshes never deformed.
  std::vector<Engine::Handle<Engine::MeshFilter>> IgnoreDeformMeshes;
  /// Mesh colliders never deformed or rebuilt.
  std::vector<Engine::Handle<Engine::MeshCollider>> IgnoreDeformColliders;
  /// Meshes and mesh colliders strictly below any of these nodes are left out (the node's own
  /// components are not).
  std::vector<Engine::Handle<Engine::Transform>> IgnoreFindInChildsMeshesAndColliders;
  /// Log each processed collision and keep the last contacts in GizmosData.
  bool EnableLogAndGizmo = false;

  // ---- events ----
  /// After each contact that passed the deformation threshold, with its DamageData as given
  /// to SetDamage (before any limiting).
  Action<const DamageData&> OnDamageAction;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Set-up: finds the deformable meshes, the parts below the vehicle and the centre point,
  /// and subscribes to the vehicle's collisions.
  void OnCreate() override;
  void OnCollisionBegin(const Engine::Collision& collision) override;
  void OnCollisionContinue(const Engine::Collision& collision) override;

  /// Processes one collision report: the time gate and strength threshold, then SetDamage per
  /// contact and FinalizeDamage. `fromStayCollistion`: a continuing contact, which may use the
  /// impulse instead of the relative velocity. Also called by loose detachable parts.
  void OnCollision(const Engine::Collision& collision, bool fromStayCollistion) override;
  /// Applies one contact: vertex changes stay in the working arrays and part damage stays
  /// pending until FinalizeDamage. Non-finite data: one error line, nothing changes.
  void SetDamage(const DamageData& data);
  /// Writes changed vertices to their meshes and colliders, then applies pending part damage.
  void FinalizeDamage();
  /// Copies the tuning of `otherController` (factors, limits, the curve, noise and normals
  /// switches); lists, diagnostics and run-time state stay as they are.
  void CopySettings(const VehicleDamageController& otherController);
  /// With EnableLogAndGizmo, while the car is picked in the overlay: each stored contact of
  /// GizmosData as a red wire sphere of 0.1 m at the point, a yellow line along the normal and a
  /// blue one along the force × 0.1. Slots not yet written draw nothing.
  void DrawGizmos(Engine::GizmoSink& sink, bool selected) const override;

  // ---- run-time state, read-only ----
  /// The controller's own node.
  Engine::Transform& TR() const { return GetTransform(); }
  /// The rigid body on the controller's own object; nullptr without one.
  Engine::Rigidbody* RB() const { return _RB.Get(); }
  /// Every deformable mesh, fixed at set-up.
  const std::vector<DamageMeshData>& DamageableMeshes() const { return _DamageableMeshes; }
  /// Every detachable part below the vehicle that was active at set-up.
  const std::vector<Engine::Handle<IDetachableDamage>>& DetachableObjects() const { return _DetachableObjects; }
  /// One entry per damageable part below the vehicle active at set-up, in the order found.
  const std::vector<DamageableObjectData>& DamageableObjects() const { return _DamageableObjects; }
  /// Every movable part below the vehicle, inactive ones included.
  const std::vector<Engine::Handle<MoveableDO>>& MoveObjects() const { return _MoveObjects; }
  /// s, game time of the last processed collision; 0 before the first.
  float LastHitTime() const { return _LastHitTime; }
  /// Centre of the deformable geometry in the vehicle's local space; the vehicle's origin when
  /// the deformable meshes hold no vertex.
  const glm::vec3& LocalCenterPoint() const { return _LocalCenterPoint; }
  /// LocalCenterPoint in world space.
  glm::vec3 CenterPoint() const;
  /// 0..19, the ring slot of the last stored contact.
  std::int32_t CurrentGizmoIndex() const { return _CurrentGizmoIndex; }
  /// The last contacts processed while EnableLogAndGizmo was set, for the developer overlay.
  const std::array<GizmoData, GizmoCount>& GizmosData() const { return _GizmosData; }

 private:
  void SubscribeToVehicle();
  void FindRenderMeshes();
  void FindStandAloneColliders();
  void FindParts();
  void ComputeCenterPoint();
  bool IsIgnoredNode(const Engine::Transform& node) const;
  bool IsIgnoredCollider(const Engine::MeshCollider& collider) const;
  float MassFactorOf(const Engine::Collision& collision) const;
  void ApplyContacts(const Engine::Collision& collision, bool stay, float scaledImpulse, float relSpeed,
                     float massFactor);
  void StoreGizmo(const DamageData& data);
  void DeformMeshes(const glm::vec3& point, const glm::vec3& force, float r2, float k);
  void GatherPartDamage(const glm::vec3& point, float r2, float deform, float damageMag);
  void MoveParts(const glm::vec3& point, const glm::vec3& force, float r2, float k);
  void WeakenDetachables(const glm::vec3& point, float r2, float strength);

  Engine::Handle<Engine::Rigidbody> _RB;
  std::vector<DamageMeshData> _DamageableMeshes;
  std::vector<Engine::Handle<IDetachableDamage>> _DetachableObjects;
  std::vector<DamageableObjectData> _DamageableObjects;
  std::vector<Engine::Handle<MoveableDO>> _MoveObjects;
  float _LastHitTime = 0;
  glm::vec3 _LocalCenterPoint{0};
  std::int32_t _CurrentGizmoIndex = 0;
  std::array<GizmoData, GizmoCount> _GizmosData{};
  bool _Refused = false;           // required configuration missing: no damage at all
  bool _ListensToVehicle = false;  // the vehicle relays the body's reports; ours would double them
};

}  // namespace Torvan
