/*
 * Holds a mesh's vertex lists, triangle indices and sub-mesh runs, with a bounding box cached
 * against a version number. The setters call MarkChanged, and GetBounds recomputes the box when
 * the version differs from the one it was built for. Loading validates the indices first, then the
 * runs, and last fills in missing normals and the bounds. A direct write to the lists does not by
 * itself refresh the box.
 */
#include "Engine/Render/Mesh.h"

#include <string>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "MeshFaceNormals.h"

namespace Engine {

// The existing box always counts, so a box meant to hold only given points must start at one of
// them. A box from 0 to 2 on an axis, given 5, becomes centre 2.5 and extent 2.5.
void Bounds::Encapsulate(const glm::vec3& point) {
  const glm::vec3 lo = glm::min(Min(), point);
  const glm::vec3 hi = glm::max(Max(), point);
  Center = (lo + hi) * 0.5f;
  Extents = (hi - lo) * 0.5f;
}

namespace {

// Whole division leaves out an incomplete last triangle.
std::int64_t TriangleTotal(const Mesh& mesh) { return static_cast<std::int64_t>(mesh.Triangles.size() / 3); }

// The sum is made in 64 bits so that two large values cannot overflow. Of 10 triangles, a run of
// 8+2 fits and 8+3 does not.
bool RunFits(const SubMesh& run, std::int64_t triangles) {
  return run.FirstTriangle >= 0 && run.TriangleCount >= 0 &&
         static_cast<std::int64_t>(run.FirstTriangle) + run.TriangleCount <= triangles;
}

}  // namespace

void SubMesh::Reflect(FieldVisitor& v) {
  v.Visit("FirstTriangle", FirstTriangle);
  v.Visit("TriangleCount", TriangleCount);
}

void Mesh::Reflect(FieldVisitor& v) {
  v.Visit("Vertices", Vertices);
  v.Visit("Normals", Normals);
  v.Visit("UV", UV);
  v.Visit("Triangles", Triangles);
  v.Visit("SubMeshes", SubMeshes);
}

void Mesh::OnLoaded() {
  if (!Validate(Name.c_str())) {
    // One bad index empties the whole triangle list; the vertices stay.
    Triangles.clear();
    SubMeshes.clear();  // they would only repeat the error
  } else if (!ValidateSubMeshes(Name.c_str())) {
    const std::int64_t triangles = TriangleTotal(*this);
    for (SubMesh& run : SubMeshes) {
      // A bad run is reset rather than erased, so the slots after it keep their numbers.
      if (!RunFits(run, triangles)) run = {};
    }
  }
  if (Normals.size() != Vertices.size()) RecalculateNormals();
  RecalculateBounds();
}

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
  Vertices = std::move(vertices);
  MarkChanged();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
  Normals = std::move(normals);
  MarkChanged();
}

void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
  SubMeshes = std::move(subMeshes);
  MarkChanged();
}

int Mesh::AddSubMesh(std::span<const std::int32_t> triangles) {
  if (SubMeshes.empty() && !Triangles.empty()) {
    // Without runs the whole mesh counts as slot 0. That has to be written down before a second
    // run joins it: 12 triangles plus 4 new ones become {0, 12} and {12, 4}, and the call returns
    // 1.
    SubMeshes.push_back({0, static_cast<std::int32_t>(TriangleTotal(*this))});
  }
  Triangles.resize(Triangles.size() / 3 * 3);  // a stray index would shift every later run
  const auto first = static_cast<std::int32_t>(TriangleTotal(*this));
  const std::size_t count = triangles.size() / 3;
  // Leftover indices are dropped, so 7 indices add 2 triangles. The span must not view this mesh's
  // own Triangles, which may move while it is being read.
  Triangles.insert(Triangles.end(), triangles.begin(), triangles.begin() + static_cast<std::ptrdiff_t>(count * 3));
  SubMeshes.push_back({first, static_cast<std::int32_t>(count)});
  MarkChanged();
  return static_cast<int>(SubMeshes.size()) - 1;
}

int Mesh::SubMeshCount() const { return SubMeshes.empty() ? 1 : static_cast<int>(SubMeshes.size()); }

SubMesh Mesh::SubMeshAt(int slot) const {
  if (SubMeshes.empty()) return slot == 0 ? SubMesh{0, static_cast<std::int32_t>(TriangleTotal(*this))} : SubMesh{};
  if (slot < 0 || slot >= static_cast<int>(SubMeshes.size())) return {};
  const SubMesh& run = SubMeshes[static_cast<std::size_t>(slot)];
  // Checked on each call, since the triangles may have changed since loading; a run that no longer
  // fits comes back empty.
  return RunFits(run, TriangleTotal(*this)) ? run : SubMesh{};
}

void Mesh::RecalculateNormals() {
  Normals.assign(Vertices.size(), glm::vec3(0));
  const std::size_t n = Vertices.size();
  for (std::size_t t = 0; t + 2 < Triangles.size(); t += 3) {
    const auto a = static_cast<std::size_t>(Triangles[t]);
    const auto b = static_cast<std::size_t>(Triangles[t + 1]);
    const auto c = static_cast<std::size_t>(Triangles[t + 2]);
    // A negative index became a huge unsigned one above, so this one test catches both ends. Only
    // that triangle is skipped.
    if (a >= n || b >= n || c >= n) continue;
    const glm::vec3 face = FaceNormal(t);
    Normals[a] += face;
    Normals[b] += face;
    Normals[c] += face;
  }
  // Each sum blends the faces meeting at a vertex; a vertex used by no valid triangle arrives here
  // as zero.
  for (glm::vec3& normal : Normals) normal = UnitNormal(normal);
  MarkChanged();
}

// Recomputes even when the version has not moved, which is what a direct write to Vertices needs.
void Mesh::RecalculateBounds() { ComputeBounds(); }

const Bounds& Mesh::GetBounds() const {
  if (_BoundsVersion != _Version) ComputeBounds();
  return _Bounds;
}

void Mesh::ComputeBounds() const {
  _BoundsVersion = _Version;
  if (Vertices.empty()) {
    _Bounds = {};
    return;
  }
  // Straight min/max: growing a centre/extents box point by point drifts by rounding.
  glm::vec3 lo = Vertices.front();
  glm::vec3 hi = lo;
  for (const glm::vec3& v : Vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  _Bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool Mesh::Validate(const char* context) const {
  if (Triangles.size() % 3 != 0) {
    Log::Error("mesh \"{}\": {} triangle indices is not a multiple of 3", context, Triangles.size());
    return false;
  }
  for (std::int32_t index : Triangles) {
    if (index < 0 || static_cast<std::size_t>(index) >= Vertices.size()) {
      Log::Error("mesh \"{}\": triangle index {} outside its {} vertices", context, index, Vertices.size());
      return false;
    }
  }
  return true;
}

// Unlike Validate, which stops at the first bad index, this gathers every bad slot into one
// message.
bool Mesh::ValidateSubMeshes(const char* context) const {
  const std::int64_t triangles = TriangleTotal(*this);
  std::string bad;
  for (std::size_t slot = 0; slot < SubMeshes.size(); ++slot) {
    const SubMesh& run = SubMeshes[slot];
    if (RunFits(run, triangles)) continue;
    bad += fmt::format("{}slot {} (triangles {}+{})", bad.empty() ? "" : ", ", slot, run.FirstTriangle,
                       run.TriangleCount);
  }
  if (bad.empty()) return true;
  Log::Error("mesh \"{}\": sub-meshes outside its {} triangles draw nothing: {}", context, triangles, bad);
  return false;
}

void Mesh::CopyFrom(const Mesh& other) {
  Vertices = other.Vertices;
  Normals = other.Normals;
  UV = other.UV;
  Triangles = other.Triangles;
  SubMeshes = other.SubMeshes;
  MarkChanged();
  // Taken after MarkChanged, so the copied box can be stamped with the new version and the next
  // GetBounds need not recompute it.
  _Bounds = other.GetBounds();
  _BoundsVersion = _Version;
}

}  // namespace Engine
