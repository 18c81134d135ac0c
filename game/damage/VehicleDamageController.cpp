/*
 * Prepares a vehicle for taking dents and routes its collision reports to OnCollision. OnCreate
 * checks the required configuration, clamps the tuning, then collects the meshes, colliders and
 * parts that hits can reach. Rendered meshes are gathered before free-standing colliders, since
 * the second search skips colliders already paired by the first, and the centre point is averaged
 * over the records of both. Reports then come either through the VehicleController's actions or
 * straight from the body, never through both.
 */
#include "damage/VehicleDamageController.h"

#include <algorithm>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "common/TransformExtensions.h"
#include "vehicles/FieldRanges.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

namespace {
// Compares by address. An empty handle in the list would match a null target, so callers pass an
// existing object.
template <class T>
bool Holds(const std::vector<Engine::Handle<T>>& list, const T* target) {
  return std::any_of(list.begin(), list.end(), [&](const Engine::Handle<T>& entry) { return entry.Get() == target; });
}
}  // namespace

void VehicleDamageController::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("DamageFactor", DamageFactor);
  v.Visit("MaxCollisionMagnitude", MaxCollisionMagnitude);
  v.Visit("MaxImpulseMagnitude", MaxImpulseMagnitude);
  v.Visit("MaxDeformRadiusInMaxMag", MaxDeformRadiusInMaxMag);
  v.Visit("DeformMultiplier", DeformMultiplier);
  v.Visit("MaxContactPoints", MaxContactPoints);
  v.Visit("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
  v.Visit("DamageDistanceCurve", DamageDistanceCurve);
  v.Visit("UseNoise", UseNoise);
  v.Visit("NoiseSize", NoiseSize);
  v.Visit("CalculateNormals", CalculateNormals);
  v.Visit("IgnoreDeformMeshes", IgnoreDeformMeshes);
  v.Visit("IgnoreDeformColliders", IgnoreDeformColliders);
  v.Visit("IgnoreFindInChildsMeshesAndColliders", IgnoreFindInChildsMeshesAndColliders);
  v.Visit("EnableLogAndGizmo", EnableLogAndGizmo);
}

void VehicleDamageController::CopySettings(const VehicleDamageController& otherController) {
  DamageFactor = otherController.DamageFactor;
  MaxCollisionMagnitude = otherController.MaxCollisionMagnitude;
  MaxImpulseMagnitude = otherController.MaxImpulseMagnitude;
  MaxDeformRadiusInMaxMag = otherController.MaxDeformRadiusInMaxMag;
  DeformMultiplier = otherController.DeformMultiplier;
  MaxContactPoints = otherController.MaxContactPoints;
  MinTimeBetweenCollisions = otherController.MinTimeBetweenCollisions;
  DamageDistanceCurve = otherController.DamageDistanceCurve;
  UseNoise = otherController.UseNoise;
  NoiseSize = otherController.NoiseSize;
  CalculateNormals = otherController.CalculateNormals;
}

glm::vec3 VehicleDamageController::CenterPoint() const { return GetTransform().TransformPoint(_LocalCenterPoint); }

void VehicleDamageController::OnCreate() {
  const std::string& name = GetSceneObject().Name;
  _RB = GetComponent<Engine::Rigidbody>();
  std::string missing;
  if (!_RB) missing = "a Rigidbody on its object";
  // With both missing, the message reads "a Rigidbody on its object and a DamageDistanceCurve", so
  // one error line names everything to be fixed.
  if (DamageDistanceCurve.Empty()) missing += missing.empty() ? "a DamageDistanceCurve" : " and a DamageDistanceCurve";
  if (!missing.empty()) {
    Engine::Log::Error("[{}] VehicleDamageController without {}: the vehicle takes no damage", name, missing);
    _Refused = true;
    // Leaving here keeps every list empty and the vehicle's actions without a subscriber.
    return;
  }
  FieldRanges ranges;
  ranges.Clamp(DamageFactor, 0, 1000, "DamageFactor");
  ranges.Clamp(MaxCollisionMagnitude, 0.01f, 10000, "MaxCollisionMagnitude");  // divides the radius
  ranges.Clamp(MaxImpulseMagnitude, 0, 10000, "MaxImpulseMagnitude");
  ranges.Clamp(MaxDeformRadiusInMaxMag, 0, 100, "MaxDeformRadiusInMaxMag");
  ranges.Clamp(DeformMultiplier, 0, 100, "DeformMultiplier");
  ranges.Clamp(MinTimeBetweenCollisions, 0, 3600, "MinTimeBetweenCollisions");
  ranges.Report(name, "VehicleDamageController");

  FindRenderMeshes();
  FindStandAloneColliders();
  FindParts();
  ComputeCenterPoint();
  // Runs after both searches, so the collider-only records are prepared as well as the rendered
  // ones.
  for (DamageMeshData& record : _DamageableMeshes) record.Prepare();
  SubscribeToVehicle();
}

void VehicleDamageController::SubscribeToVehicle() {
  VehicleController* vehicle = GetComponent<VehicleController>();
  // Without a VehicleController the flag stays false, and OnCollisionBegin and OnCollisionContinue
  // pass on the body's own reports.
  if (!vehicle) return;
  _ListensToVehicle = true;
  // The flag passed on is the only thing that tells a new contact (false) from a continuing one
  // (true).
  vehicle->CollisionAction.Add(*this, [this](VehicleController&, const Engine::Collision& c) { OnCollision(c, false); });
  vehicle->CollisionStayAction.Add(*this, [this](VehicleController&, const Engine::Collision& c) { OnCollision(c, true); });
}

void VehicleDamageController::OnCollisionBegin(const Engine::Collision& collision) {
  if (!_ListensToVehicle) OnCollision(collision, false);
}

void VehicleDamageController::OnCollisionContinue(const Engine::Collision& collision) {
  if (!_ListensToVehicle) OnCollision(collision, true);
}

bool VehicleDamageController::IsIgnoredNode(const Engine::Transform& node) const {
  return std::any_of(IgnoreFindInChildsMeshesAndColliders.begin(), IgnoreFindInChildsMeshesAndColliders.end(),
                     [&](const Engine::Handle<Engine::Transform>& ignore) {
                       return TransformExtensions::CheckParent(node, ignore.Get());
                     });
}

bool VehicleDamageController::IsIgnoredCollider(const Engine::MeshCollider& collider) const {
  return Holds(IgnoreDeformColliders, &collider);
}

void VehicleDamageController::FindRenderMeshes() {
  for (Engine::MeshFilter* filter : GetComponentsInChildren<Engine::MeshFilter>()) {
    // The exclusions are tested before GetMesh is called below, so a filter that is left out isn't
    // given a mesh copy of its own.
    if (Holds<Engine::MeshFilter>(IgnoreDeformMeshes, filter) || !filter->CurrentMesh() || IsIgnoredNode(filter->GetTransform())) continue;
    DamageMeshData& record = _DamageableMeshes.emplace_back();
    Engine::Mesh* mesh = filter->GetMesh();  // each vehicle dents its own copy, never the asset
    record.Transform = &filter->GetTransform();
    record.Mesh = mesh;
    // A second set of positions next to the mesh's own: contacts change these working values, and
    // the mesh is written only when the collision is finalised.
    record.Verts = mesh->Vertices;
    for (Engine::MeshCollider* collider : filter->GetSceneObject().GetComponents<Engine::MeshCollider>()) {
      if (IsIgnoredCollider(*collider)) continue;
      // The collider now uses the very mesh that is drawn, so the collision shape follows the
      // visible dents. This replaces whatever mesh it was authored with.
      collider->SharedMesh.Reset(mesh);
      record.MeshCollider = collider;
      // A record holds a single collider. Further mesh colliders on the same object are left for
      // FindStandAloneColliders, which gives each its own record.
      break;
    }
  }
  // Checked before the free-standing colliders are searched, so a vehicle with nothing but
  // colliders gets this line too.
  if (_DamageableMeshes.empty()) {
    Engine::Log::Error("DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)");
  }
}

void VehicleDamageController::FindStandAloneColliders() {
  // Taken before the loop adds records: only the rendered ones can already own a collider, so the
  // search below stops at this count.
  const std::size_t renderRecords = _DamageableMeshes.size();
  for (Engine::MeshCollider* collider : GetComponentsInChildren<Engine::MeshCollider>()) {
    const Engine::Mesh* source = collider->CurrentMesh();
    if (IsIgnoredCollider(*collider) || !source || IsIgnoredNode(collider->GetTransform())) continue;
    // Fetched anew on each pass, because emplace_back may move the vector's storage and leave
    // older iterators dangling.
    const auto first = _DamageableMeshes.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(renderRecords);
    if (std::any_of(first, last, [&](const DamageMeshData& r) { return r.MeshCollider.Get() == collider; })) continue;
    DamageMeshData& record = _DamageableMeshes.emplace_back();
    // Each collider gets its own copy, since several may share one source mesh and a dent must not
    // show up in the others. The record owns the copy, and record.Mesh refers to that same object.
    record.OwnedMesh = std::make_shared<Engine::Mesh>();
    record.OwnedMesh->Name = source->Name + " (collision instance)";
    record.OwnedMesh->CopyFrom(*source);
    record.MeshCollider = collider;
    record.Transform = &collider->GetTransform();
    record.Mesh = record.OwnedMesh.get();
    record.Verts = source->Vertices;
  }
}

void VehicleDamageController::FindParts() {
  for (IDetachableDamage* part : GetComponentsInChildren<IDetachableDamage>()) _DetachableObjects.emplace_back(part);
  for (MoveableDO* part : GetComponentsInChildren<MoveableDO>(true)) _MoveObjects.emplace_back(part);
  // A MoveableDO is also a DamageableObject, so an active wheel is in both lists: a hit can push
  // it and damage it.
  for (DamageableObject* part : GetComponentsInChildren<DamageableObject>()) _DamageableObjects.emplace_back(*part);
}

// Averages over vertices, not meshes, so a finely modelled mesh pulls harder. Vertices at x 0 and
// 2 on a node at x 1, plus one at x 0 on a node at x 3, sum to 1 + 3 + 3 = 7, and 7 / 3 puts the
// centre at about x 2.33.
void VehicleDamageController::ComputeCenterPoint() {
  glm::vec3 sum(0);
  std::size_t count = 0;
  for (const DamageMeshData& record : _DamageableMeshes) {
    const glm::vec3 offset = record.Transform->LocalPosition();
    for (const glm::vec3& vertex : record.Mesh->Vertices) sum += vertex + offset;
    count += record.Mesh->Vertices.size();
  }
  if (count > 0) {
    // With no records at all, neither branch runs: the centre stays at the origin, and
    // FindRenderMeshes has already logged the cause.
    _LocalCenterPoint = sum / static_cast<float>(count);
  } else if (!_DamageableMeshes.empty()) {
    // The mean of nothing would be NaN and spread into every dent; the origin keeps hits sane.
    Engine::Log::Error("[{}] VehicleDamageController: the deformable meshes hold no vertex; the centre is the "
                       "vehicle's origin", GetSceneObject().Name);
  }
}

}  // namespace Torvan
