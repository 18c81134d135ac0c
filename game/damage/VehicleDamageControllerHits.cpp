// The per-collision work of VehicleDamageController: accepting a report, applying each contact,
// writing the result back once.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "common/ActionExtentions.h"
#include "damage/VehicleDamageController.h"

namespace Torvan {

namespace {
// Brings an impulse into the range of a speed: 5000 N·s becomes 5, so OnCollision can compare the
// two directly.
constexpr float ImpulseScale = 0.001f;      // N·s to the units of a relative velocity
constexpr float NearZero = 0.00001f;        // below this a vector has no direction
constexpr float MinStrength = 1.0f;         // reports at most this strong change nothing
constexpr float MinDeform = 0.02f;          // contacts at most this effective change nothing
constexpr float LightBodyShare = 0.1f;      // bodies up to this share of the vehicle's mass count less

// Gives the zero vector for a length of NearZero or less instead of dividing by it. SetDamage
// relies on that: a zero force has a dot product of 0 with the normal and so does no damage.
glm::vec3 Direction(const glm::vec3& v) {
  const float length = glm::length(v);
  return length > NearZero ? v / length : glm::vec3(0);
}

// Shortens v without turning it: a length of 20 against a limit of 5 is scaled by 0.25.
glm::vec3 Limited(const glm::vec3& v, float maxLength) {
  const float length = glm::length(v);
  return length > maxLength ? v * (maxLength / length) : v;
}
}  // namespace

// Something without a rigidbody, a kinematic body, or a vehicle lacking its own body gives the
// full factor. Otherwise the mass share decides: 60 kg against 1500 kg is 0.04, so the factor is
// sqrt(0.04) = 0.2. Above a share of 0.1 it goes straight to 1.
float VehicleDamageController::MassFactorOf(const Engine::Collision& collision) const {
  const Engine::Rigidbody* other = collision.OtherRigidbody.Get();
  if (!other || other->IsKinematic || !_RB) return 1.0f;
  const float share = std::clamp(other->Mass / _RB->Mass, 0.0f, 1.0f);
  return share <= LightBodyShare ? std::sqrt(share) : 1.0f;
}

void VehicleDamageController::OnCollision(const Engine::Collision& collision, bool fromStayCollistion) {
  if (_Refused) return;
  const float now = GetScene().GetRuntime().GetTime().GameTime;
  // _LastHitTime moves only at the end of this method, so reports that are ignored or too weak do
  // not start the pause and cannot mask a stronger hit right after them.
  if (now - _LastHitTime < MinTimeBetweenCollisions) return;
  if (!Engine::IsFinite(collision.Impulse) || !Engine::IsFinite(collision.RelativeVelocity)) {
    Engine::Log::Error("[{}] VehicleDamageController: a collision with a non-finite impulse or velocity, ignored",
                       GetSceneObject().Name);
    return;
  }
  const bool stay = fromStayCollistion;
  const float scaledImpulse = std::min(glm::length(collision.Impulse) * ImpulseScale, MaxImpulseMagnitude);
  const float relSpeed = glm::length(collision.RelativeVelocity);
  // The impulse counts only for a continuing contact. With a DamageFactor of 1, a speed of 0.4 and
  // a scaled impulse of 3 give strength 3 in a stay report, but 0.4, and so no damage, in other
  // reports.
  const float strength = std::max(relSpeed, stay ? scaledImpulse : 0.0f) * DamageFactor;
  if (strength <= MinStrength) return;

  ApplyContacts(collision, stay, scaledImpulse, relSpeed, MassFactorOf(collision));
  if (EnableLogAndGizmo) {
    if (stay && scaledImpulse >= relSpeed) {
      Engine::Log::Info("impuls {}", scaledImpulse);
    } else {
      Engine::Log::Info("relativeVelocity {}", relSpeed);
    }
  }
  // Runs once after the whole contact loop, so the mesh write-back is not repeated for each
  // contact.
  FinalizeDamage();
  _LastHitTime = now;
}

void VehicleDamageController::ApplyContacts(const Engine::Collision& collision, bool stay, float scaledImpulse,
                                            float relSpeed, float massFactor) {
  glm::vec3 force(0);
  glm::vec3 normal(0);
  // When the impulse dominates, one force serves the whole report. The normal is that force's own
  // direction, so the facing term in SetDamage comes out as 1 whatever surface was touched.
  if (stay && scaledImpulse > relSpeed) {
    force = Limited(collision.Impulse * ImpulseScale, MaxImpulseMagnitude);
    normal = Direction(collision.Impulse);
  }
  const glm::vec3 centre = CenterPoint();
  // A negative MaxContactPoints is raised to 0 before the cast; as an unsigned value it would
  // become huge and lift the limit.
  const std::size_t count =
      std::min(static_cast<std::size_t>(std::max(MaxContactPoints, 0)), collision.Contacts.size());
  for (std::size_t i = 0; i < count; ++i) {
    const Engine::ContactPoint& contact = collision.Contacts[i];
    DamageData data{contact.Point, force, normal, massFactor};
    if (!stay || relSpeed > scaledImpulse) {
      // Carried over to later contacts of a continuing report.
      force = collision.RelativeVelocity;
      normal = contact.Normal;
      data.DamageForce = force;
      data.SurfaceNormal = normal;
    }
    // A lasting contact reports its push from either side; turn it towards the vehicle.
    if (stay && glm::dot(force, contact.Point - centre) > 0) {
      // Only data is turned. force keeps its reported sign because the next contact may lie on the
      // other side of the centre. Negating force and normal together leaves their dot product, and
      // so facing, unchanged.
      data.DamageForce = -force;
      data.SurfaceNormal = -normal;
    }
    SetDamage(data);
    if (EnableLogAndGizmo) StoreGizmo(data);
  }
}

void VehicleDamageController::StoreGizmo(const DamageData& data) {
  // Advances before writing, so the index names the newest entry; once the ring is full the oldest
  // one is overwritten.
  _CurrentGizmoIndex = (_CurrentGizmoIndex + 1) % static_cast<std::int32_t>(GizmoCount);
  _GizmosData[static_cast<std::size_t>(_CurrentGizmoIndex)] = {data.DamagePoint, data.SurfaceNormal, data.DamageForce};
}

void VehicleDamageController::SetDamage(const DamageData& data) {
  if (_Refused) return;
  if (!Engine::IsFinite(data.DamagePoint) || !Engine::IsFinite(data.DamageForce) ||
      !Engine::IsFinite(data.SurfaceNormal) || !Engine::IsFinite(data.MassFactor)) {
    Engine::Log::Error("[{}] VehicleDamageController: damage with a non-finite point, force, normal or mass "
                       "factor, ignored", GetSceneObject().Name);
    return;
  }
  const glm::vec3 point = data.DamagePoint;
  const glm::vec3 force = Limited(data.DamageForce, MaxCollisionMagnitude);
  const float forceMag = glm::length(force);
  const glm::vec3 forceDir = Direction(force);
  // A normal at right angles to the force, or opposed to it, ends up as 0, and the contact then
  // stops at the MinDeform test.
  const float facing = std::clamp(glm::dot(data.SurfaceNormal, forceDir), 0.0f, 1.0f);
  const glm::vec3 toCentre = Direction(CenterPoint() - point);
  // Straight at the centre counts twice a tangential push; away from it, not at all.
  const float deform = facing * (glm::dot(forceDir, toCentre) + 1.0f) * 0.3f;
  // deform lies between 0 and 0.6: full facing straight at the centre gives 1 * 2 * 0.3 = 0.6. A
  // contact on the centre itself has no direction towards it and gets 0.3, like a tangential push.
  if (deform <= MinDeform) return;

  const float damageMag = forceMag * DamageFactor * data.MassFactor;
  // At the capped force, with DamageFactor and MassFactor at 1, this is the full
  // MaxDeformRadiusInMaxMag; half the force reaches half as far. MassFactor shrinks the reach and
  // the part damage but does not enter k.
  const float radius = MaxDeformRadiusInMaxMag * damageMag / MaxCollisionMagnitude;
  const float r2 = radius * radius;
  const float k = DamageFactor * (deform * 0.01f);
  DeformMeshes(point, force, radius, k);
  GatherPartDamage(point, r2, deform, damageMag);
  MoveParts(point, force, r2, k);
  WeakenDetachables(point, r2, damageMag * deform);
  // Listeners run for each contact that passed the deform limit, before OnCollision reaches
  // FinalizeDamage. They get the data as passed in, not the force capped above.
  ActionExtentions::SafeInvoke(OnDamageAction, data);
}

void VehicleDamageController::DeformMeshes(const glm::vec3& point, const glm::vec3& force, float radius, float k) {
  for (DamageMeshData& record : _DamageableMeshes) {
    const Engine::Transform* node = record.Transform.Get();
    if (!node) continue;
    VertexPush push;
    push.LocalPoint = node->InverseTransformPoint(point);
    if (!record.MeetsCube(push.LocalPoint, radius * 0.5f)) continue;
    push.Offset = node->InverseTransformDirection(force) * (k * DeformMultiplier);
    push.Radius2 = radius * radius;
    push.Falloff = &DamageDistanceCurve;
    push.UseNoise = UseNoise;
    push.NoiseSize = static_cast<float>(NoiseSize);
    record.Push(push);
  }
}

void VehicleDamageController::GatherPartDamage(const glm::vec3& point, float r2, float deform, float damageMag) {
  for (DamageableObjectData& entry : _DamageableObjects) {
    const DamageableObject* part = entry.DamageableObject.Get();
    if (!part || part->Health <= 0) continue;
    const glm::vec3 centre = part->GetTransform().TransformPoint(part->LocalCenterPoint());
    const glm::vec3 delta = centre - point;
    const float d2 = glm::dot(delta, delta);
    // The curve is read at the squared share: a part centre at half the radius looks it up at
    // 0.25, not 0.5. The strict test also keeps a zero radius away from the division.
    if (d2 < r2) entry.TrySetMaxDamage(deform * (damageMag * DamageDistanceCurve.Evaluate(d2 / r2)));
  }
}

void VehicleDamageController::MoveParts(const glm::vec3& point, const glm::vec3& force, float r2, float k) {
  for (const Engine::Handle<MoveableDO>& handle : _MoveObjects) {
    MoveableDO* part = handle.Get();
    if (!part || part->Health <= 0) continue;
    const Engine::Transform& node = part->GetTransform();
    const glm::vec3 delta = node.TransformPoint(part->LocalCenterPoint()) - point;
    const float d2 = glm::dot(delta, delta);
    // Written as a negation so that a NaN distance skips the part as well.
    if (!(d2 < r2)) continue;
    const float weight = DamageDistanceCurve.Evaluate(d2 / r2);
    part->MoveObject(k * node.InverseTransformDirection(force) * weight * DeformMultiplier);
  }
}

void VehicleDamageController::WeakenDetachables(const glm::vec3& point, float r2, float strength) {
  for (const Engine::Handle<IDetachableDamage>& handle : _DetachableObjects) {
    IDetachableDamage* part = handle.Get();
    const auto* component = dynamic_cast<const Engine::Component*>(part);
    // Also covers an empty handle, since dynamic_cast of a null pointer gives null; past this line
    // part is set too.
    if (!component) continue;
    const glm::vec3 localPoint = component->GetTransform().InverseTransformPoint(point);
    // The check points are compared in the part's own space. Each one in reach makes its own
    // SetDamageForce call, so one contact can make several for the same part.
    for (const glm::vec3& checkPoint : part->GetDamageCheckPoints()) {
      const glm::vec3 delta = checkPoint - localPoint;
      const float d2 = glm::dot(delta, delta);
      if (d2 < r2) part->SetDamageForce(strength * DamageDistanceCurve.Evaluate(d2 / r2));
    }
  }
}

void VehicleDamageController::FinalizeDamage() {
  for (DamageMeshData& record : _DamageableMeshes) record.WriteBack(CalculateNormals);
  for (DamageableObjectData& entry : _DamageableObjects) entry.ApplyDamage();
}

}  // namespace Torvan
