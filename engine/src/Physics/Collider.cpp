/*
 * Describes collision volumes as components and builds Bullet shapes from them at the object's
 * scale. ShapeProblem says in words why no shape can be built, or "" when one can; MakeShape
 * relies on that answer and reads mesh and terrain data without checks of its own. CheckShape uses
 * _ReportedProblem, which OnLoaded fills as well, to avoid repeating a message. Enabling,
 * disabling and marking a shape dirty are passed on to the PhysicsWorld, if the scene has one.
 */
#include "Engine/Physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "BulletMath.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/TerrainData.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Scene/SceneObject.h"
#include "HullPoints.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

// "" when `value` is finite and above 0, else the problem with it.
std::string Positive(const char* what, float value) {
  // Tested first because infinity would pass the comparison with 0 below.
  if (!std::isfinite(value)) return fmt::format("{} {} must be finite", what, value);
  return value > 0 ? std::string() : fmt::format("{} {} must be above 0", what, value);
}

// The first problem of a list of checks, "" when there is none.
std::string First(std::initializer_list<std::string> problems) {
  // The whole list has been evaluated by now, so a check must cope with values that an earlier one
  // rejects. The order decides which problem is reported.
  for (const std::string& problem : problems) {
    if (!problem.empty()) return problem;
  }
  return {};
}

// A sphere takes the largest of its object's scales.
float SphereRadius(float radius, const glm::vec3& scale) {
  // Absolute values keep the radius positive on a mirrored object: 0.5 at scale (1, -3, 2) gives
  // 1.5.
  return radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
}

struct CapsuleSize {
  float Radius;
  float Cylinder;  // length between the caps' centres
};
CapsuleSize ScaledCapsule(float radius, float height, int axis, const glm::vec3& scale) {
  // Height includes the caps, so both radii come off it, down to 0 at worst, which is a sphere.
  // Radius 0.5 and height 2 on axis 1 at scale (1, 2, 3): along is 2, across is 3, the radius 1.5
  // and the cylinder 4 - 3 = 1.
  const float along = std::abs(scale[axis]);
  const float across = std::max(std::abs(scale[(axis + 1) % 3]), std::abs(scale[(axis + 2) % 3]));
  return {radius * across, std::max(0.0f, height * along - 2 * radius * across)};
}

// Keeps the triangles (and the internal-edge data) alive as long as the shape.
class OwnedTriangleMesh final : public btBvhTriangleMeshShape {
 public:
  // The base is initialised before the members, so mesh.get() is read before the pointer is moved
  // into _Mesh.
  OwnedTriangleMesh(std::unique_ptr<btTriangleMesh> mesh)
      : btBvhTriangleMeshShape(mesh.get(), true, true), _Mesh(std::move(mesh)) {
    btGenerateInternalEdgeInfo(this, &_EdgeInfo);
  }

 private:
  std::unique_ptr<btTriangleMesh> _Mesh;
  btTriangleInfoMap _EdgeInfo;
};

// The heights in metres, owned with the shape that points into them.
struct HeightStorage {
  std::vector<float> Metres;
};
// Bases are built in the order listed, so Metres is filled before the Bullet base takes its data
// pointer. As a plain member it would be built too late.
class OwnedHeightfield final : private HeightStorage, public btHeightfieldTerrainShape {
 public:
  OwnedHeightfield(std::vector<float> metres, int resolution, float minHeight, float maxHeight)
      : HeightStorage{std::move(metres)},
        btHeightfieldTerrainShape(resolution, resolution, Metres.data(), 1.0f, minHeight, maxHeight, 1, PHY_FLOAT,
                                  false) {}
};

}  // namespace

void Collider::Reflect(FieldVisitor& visitor) {
  Component::Reflect(visitor);
  visitor.Visit("IsTrigger", IsTrigger);
  visitor.Visit("Center", Center);
  visitor.Visit("Friction", Friction);
  visitor.Visit("Bounciness", Bounciness);
}

PhysicsWorld* Collider::World() const { return GetScene().Physics(); }

std::string Collider::OnLoaded() {
  // The reader says it, naming the file; enabling and building stay quiet about it then.
  _ReportedProblem = ShapeProblem(GetTransform().LossyScale());
  return _ReportedProblem.empty() ? std::string() : _ReportedProblem + "; no shape";
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = World()) world->AddCollider(*this);
}

bool Collider::CheckShape() {
  std::string problem = ShapeProblem(GetTransform().LossyScale());
  // The same text is logged once; a different problem, or the same one after a good shape in
  // between, is logged again.
  if (!problem.empty() && problem != _ReportedProblem) {
    Log::Error("{} on \"{}\": {}; no shape", TypeName(), GetSceneObject().Name, problem);
  }
  const bool usable = problem.empty();
  _ReportedProblem = std::move(problem);
  return usable;
}

std::string Collider::ShapeProblem(const glm::vec3& scale) const {
  static constexpr const char* Axes[] = {"scale.x", "scale.y", "scale.z"};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(scale[i])) return fmt::format("{} {} must be finite", Axes[i], scale[i]);
    if (scale[i] == 0) return fmt::format("{} 0 must not be 0", Axes[i]);
  }
  return {};
}

void Collider::OnDisable() {
  if (PhysicsWorld* world = World()) world->RemoveCollider(*this);
}

void Collider::OnDestroy() {}

Rigidbody* Collider::AttachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void Collider::MarkShapeDirty() {
  // The flag is set even while the collider is disabled or has no world; the world is told just
  // when there is one and the collider is active.
  _ShapeDirty = true;
  if (PhysicsWorld* world = World(); world && IsActiveAndEnabled()) world->ShapeChanged(*this);
}

Bounds Collider::WorldBounds() const {
  // Until a native object exists, the bounds are a point at the transform.
  if (!_State || !_State->Native) return Bounds{GetTransform().Position(), glm::vec3(0)};
  btVector3 lo, hi;
  _State->Native->getCollisionShape()->getAabb(_State->Native->getWorldTransform(), lo, hi);
  // Bounds takes a centre and a half size: corners at 1 and 5 give 3 and 2.
  return Bounds{ToGlm((lo + hi) * 0.5f), ToGlm((hi - lo) * 0.5f)};
}

void BoxCollider::Reflect(FieldVisitor& visitor) {
  Collider::Reflect(visitor);
  visitor.Visit("Size", Size);
}

std::string BoxCollider::ShapeProblem(const glm::vec3& scale) const {
  // The scaled size is checked as well, because two valid floats can multiply to 0 or infinity:
  // 1e-30 * 1e-30 is 0.
  const glm::vec3 scaled = glm::abs(Size * scale);
  return First({Collider::ShapeProblem(scale), Positive("Size.x", Size.x), Positive("Size.y", Size.y),
                Positive("Size.z", Size.z), Positive("scaled Size.x", scaled.x), Positive("scaled Size.y", scaled.y),
                Positive("scaled Size.z", scaled.z)});
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const glm::vec3& scale) const {
  // btBoxShape takes half extents. For the margin below, a cube of 1 has a half size of 0.5 and
  // gets 0.04; a plate 0.04 thick has 0.02 and gets 0.01.
  const glm::vec3 half = glm::abs(Size * scale) * 0.5f;
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet's margin is inside the box, but a thin box must keep a margin below its half size.
  shape->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
  return shape;
}

void SphereCollider::Reflect(FieldVisitor& visitor) {
  Collider::Reflect(visitor);
  visitor.Visit("Radius", Radius);
}

std::string SphereCollider::ShapeProblem(const glm::vec3& scale) const {
  return First({Collider::ShapeProblem(scale), Positive("Radius", Radius),
                Positive("scaled Radius", SphereRadius(Radius, scale))});
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const glm::vec3& scale) const {
  return std::make_unique<btSphereShape>(SphereRadius(Radius, scale));
}

void CapsuleCollider::Reflect(FieldVisitor& visitor) {
  Collider::Reflect(visitor);
  visitor.Visit("Radius", Radius);
  visitor.Visit("Height", Height);
  visitor.Visit("Direction", Direction);
}

std::string CapsuleCollider::ShapeProblem(const glm::vec3& scale) const {
  // Clamped as in MakeShape, so the size checked is the size built. A Direction of 5 counts as 2
  // and does not index past the scale.
  const CapsuleSize size = ScaledCapsule(Radius, Height, std::clamp(Direction, 0, 2), scale);
  std::string height;
  if (!std::isfinite(Height) || Height < 0) height = fmt::format("Height {} must be finite and at least 0", Height);
  return First({Collider::ShapeProblem(scale), Positive("Radius", Radius), height,
                Positive("scaled Radius", size.Radius),
                std::isfinite(size.Cylinder) ? std::string() : "the scaled Height is not finite"});
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const glm::vec3& scale) const {
  const int axis = std::clamp(Direction, 0, 2);
  const auto [radius, cylinder] = ScaledCapsule(Radius, Height, axis, scale);
  switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case 2: return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    // Bullet's plain capsule lies along y, which is axis 1.
    default: return std::make_unique<btCapsuleShape>(radius, cylinder);
  }
}

void MeshCollider::Reflect(FieldVisitor& visitor) {
  Collider::Reflect(visitor);
  visitor.Visit("SharedMesh", SharedMesh);
  visitor.Visit("Convex", Convex);
}

Mesh* MeshCollider::CurrentMesh() const {
  // An assigned SharedMesh wins over the object's own MeshFilter; with neither, the result is
  // null.
  if (Mesh* mesh = SharedMesh.Get()) return mesh;
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter ? filter->CurrentMesh() : nullptr;
}

bool MeshCollider::ShapeOutdated() const {
  const Mesh* mesh = CurrentMesh();
  return Collider::ShapeOutdated() || (mesh && mesh->Version() != _MeshVersion);
}

void MeshCollider::ShapeBuilt() {
  Collider::ShapeBuilt();
  // Without this the versions would go on differing and ShapeOutdated would keep returning true
  // after a rebuild.
  if (const Mesh* mesh = CurrentMesh()) _MeshVersion = mesh->Version();
}

std::string MeshCollider::ShapeProblem(const glm::vec3& scale) const {
  if (std::string problem = Collider::ShapeProblem(scale); !problem.empty()) return problem;
  const Mesh* mesh = CurrentMesh();
  if (!mesh || mesh->Vertices.empty()) return "no mesh to build from";
  // One branch-free pass for both checks (a dented car body is read whole on every reshape):
  // x - x is 0 for every finite x and NaN otherwise, and the failing vertex is sought only then.
  glm::vec3 lo = mesh->Vertices.front() * scale;
  glm::vec3 hi = lo;
  glm::vec3 nonFinite(0);
  for (const glm::vec3& v : mesh->Vertices) {
    const glm::vec3 scaled = v * scale;
    // This relies on IEEE rules, by which one NaN stays in the sum to the end. Fast-math options
    // may fold the difference to 0 and hide bad vertices.
    nonFinite += scaled - scaled;
    lo = glm::min(lo, scaled);
    hi = glm::max(hi, scaled);
  }
  if (!IsFinite(nonFinite)) {
    for (std::size_t i = 0; i < mesh->Vertices.size(); ++i) {
      if (!IsFinite(mesh->Vertices[i] * scale)) return fmt::format("vertex {} is not finite", i);
    }
  }
  if (Convex) {
    // A hull needs a face: points along a line or on one spot have none.
    const glm::vec3 size = hi - lo;
    // Counts the axes without extent: size (2, 0, 3) is a sheet and passes, (2, 0, 0) is a line
    // and does not.
    const int flat = (size.x <= 0) + (size.y <= 0) + (size.z <= 0);
    return flat >= 2 ? "the mesh spans no area" : "";
  }
  if (mesh->Triangles.size() < 3) return "the mesh has no triangles";
  const auto count = mesh->Vertices.size();
  // Steps by whole triples, so 7 indices give two triangles and the last index is ignored.
  for (std::size_t i = 0; i + 2 < mesh->Triangles.size(); i += 3) {
    const auto a = static_cast<std::size_t>(mesh->Triangles[i]);
    const auto b = static_cast<std::size_t>(mesh->Triangles[i + 1]);
    const auto c = static_cast<std::size_t>(mesh->Triangles[i + 2]);
    if (a >= count || b >= count || c >= count) continue;
    const glm::vec3 pa = mesh->Vertices[a] * scale;
    // The length of the cross product is twice the triangle's area. One triangle with an area is
    // enough, so the search ends at the first.
    if (glm::length(glm::cross(mesh->Vertices[b] * scale - pa, mesh->Vertices[c] * scale - pa)) > 0) return {};
  }
  return "the mesh has no triangle with an area";
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const glm::vec3& scale) const {
  const Mesh* mesh = CurrentMesh();
  if (Convex) {
    // _HullPoints holds indices into points, kept from the last build as the seed for this one.
    // ReduceHullPoints ignores indices past the end of a mesh that has shrunk.
    std::vector<btVector3> points;
    points.reserve(mesh->Vertices.size());
    for (const glm::vec3& v : mesh->Vertices) points.push_back(ToBt(v * scale));
    // Bullet's hull tests every point it holds for each support query, so a dense render mesh
    // gets a reduced set; the last one is where a dented mesh starts.
    _HullPoints = ReduceHullPoints(points, _HullPoints, HullTolerance, MaxHullPoints);
    auto hull = std::make_unique<btConvexHullShape>();
    // false puts off the bounds update for each point; recalcLocalAabb then does it once, and must
    // follow the loop.
    for (const int i : _HullPoints) hull->addPoint(points[static_cast<std::size_t>(i)], false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
  }
  auto triangles = std::make_unique<btTriangleMesh>();
  const auto count = mesh->Vertices.size();
  // Skips the same triangles as ShapeProblem, whose check ensures that at least one with an area
  // is added here.
  for (std::size_t i = 0; i + 2 < mesh->Triangles.size(); i += 3) {
    const auto a = static_cast<std::size_t>(mesh->Triangles[i]);
    const auto b = static_cast<std::size_t>(mesh->Triangles[i + 1]);
    const auto c = static_cast<std::size_t>(mesh->Triangles[i + 2]);
    if (a >= count || b >= count || c >= count) continue;  // Mesh::Validate reports these
    triangles->addTriangle(ToBt(mesh->Vertices[a] * scale), ToBt(mesh->Vertices[b] * scale),
                           ToBt(mesh->Vertices[c] * scale));
  }
  return std::make_unique<OwnedTriangleMesh>(std::move(triangles));
}

void TerrainCollider::Reflect(FieldVisitor& visitor) {
  Collider::Reflect(visitor);
  visitor.Visit("Data", Data);
}

std::string TerrainCollider::ShapeProblem(const glm::vec3& scale) const {
  if (std::string problem = Collider::ShapeProblem(scale); !problem.empty()) return problem;
  // Prepare has to succeed before MakeShape runs, which reads Resolution, Heights and Size without
  // testing them.
  TerrainData* data = Data.Get();
  return data && data->Prepare() ? "" : "no usable terrain data";
}

std::unique_ptr<btCollisionShape> TerrainCollider::MakeShape(const glm::vec3& scale) const {
  TerrainData* data = Data.Get();
  const int n = data->Resolution;
  std::vector<float> metres(static_cast<std::size_t>(n) * n);
  float lo = 0;
  float hi = 0;
  for (std::size_t i = 0; i < metres.size(); ++i) {
    // A height of 0.5 with Size.y 100 and scale 2 becomes 100. The vertical scale is applied here,
    // so setLocalScaling below must leave y at 1.
    metres[i] = data->Heights[i] * data->Size.y * scale.y;
    // The first sample starts both limits. Starting from 0 would stretch the range of terrain
    // lying between 20 and 30 and shift it against ShapeOrigin.
    lo = i == 0 ? metres[i] : std::min(lo, metres[i]);
    hi = i == 0 ? metres[i] : std::max(hi, metres[i]);
  }
  // The small addition keeps the height range from being empty on flat terrain: a plain at 5 gets
  // 5 to 5.001.
  auto shape = std::make_unique<OwnedHeightfield>(std::move(metres), n, lo, std::max(hi, lo + 0.001f));
  // The grid is built with steps of 1 and stretched here. Between n samples lie n - 1 cells:
  // Size.z 100 with n = 101 gives steps of 1.
  shape->setLocalScaling(btVector3(data->CellSize() * scale.x, 1, data->Size.z / (n - 1) * scale.z));
  return shape;
}

glm::vec3 TerrainCollider::ShapeOrigin(const glm::vec3& scale) const {
  const TerrainData* data = Data.Get();
  if (!data || data->Heights.empty()) return glm::vec3(0);
  // Size (100, 50, 100) at scale 1 with heights from 0 to 0.4 gives (50, 10, 50). The middle
  // height has to match the range MakeShape hands to Bullet, or the surface would sit too high or
  // too low.
  const auto [lo, hi] = std::minmax_element(data->Heights.begin(), data->Heights.end());
  // Bullet centres a heightfield on the middle of its box; our grid starts at the origin.
  return glm::vec3(data->Size.x * scale.x * 0.5f, (*lo + *hi) * 0.5f * data->Size.y * scale.y,
                   data->Size.z * scale.z * 0.5f);
}

}  // namespace Engine
