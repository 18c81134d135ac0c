// Normals of the few vertices a dent moved, from the triangles around them.

#include "Engine/Render/Mesh.h"
#include "MeshFaceNormals.h"

namespace Engine {

void VertexTriangles::Build(const Mesh& mesh) {
  _VertexCount = mesh.Vertices.size();
  _IndexCount = mesh.Triangles.size();
  const std::size_t n = _VertexCount;
  const std::vector<std::int32_t>& indices = mesh.Triangles;
  const auto usable = [&](std::size_t t) {
    return static_cast<std::size_t>(indices[t]) < n && static_cast<std::size_t>(indices[t + 1]) < n &&
           static_cast<std::size_t>(indices[t + 2]) < n;
  };
  _First.assign(n + 1, 0);
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (!usable(t)) continue;
    for (std::size_t k = 0; k < 3; ++k) ++_First[static_cast<std::size_t>(indices[t + k]) + 1];
  }
  for (std::size_t v = 0; v < n; ++v) _First[v + 1] += _First[v];
  _Triangles.resize(static_cast<std::size_t>(_First[n]));
  std::vector<std::int32_t> next(_First.begin(), _First.end() - 1);
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (!usable(t)) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      _Triangles[static_cast<std::size_t>(next[static_cast<std::size_t>(indices[t + k])]++)] =
          static_cast<std::int32_t>(t / 3);
    }
  }
  const std::size_t triangles = indices.size() / 3;
  _Faces.assign(triangles, glm::vec3(0));
  _FaceStamp.assign(triangles, 0);
  _CornerStamp.assign(n, 0);
  _Corners.clear();
  _Stamp = 0;
}

bool VertexTriangles::Fits(const Mesh& mesh) const {
  return !_First.empty() && _VertexCount == mesh.Vertices.size() && _IndexCount == mesh.Triangles.size();
}

std::span<const std::int32_t> VertexTriangles::Around(std::size_t vertex) const {
  if (vertex >= _VertexCount) return {};
  const auto first = static_cast<std::size_t>(_First[vertex]);
  const auto last = static_cast<std::size_t>(_First[vertex + 1]);
  return std::span<const std::int32_t>(_Triangles).subspan(first, last - first);
}

void Mesh::RecalculateNormals(std::span<const std::int32_t> movedVertices, VertexTriangles& around) {
  if (!around.Fits(*this) || Normals.size() != Vertices.size()) {
    RecalculateNormals();
    return;
  }
  if (++around._Stamp == 0) {  // wrapped: old stamps could read as set
    std::fill(around._FaceStamp.begin(), around._FaceStamp.end(), 0);
    std::fill(around._CornerStamp.begin(), around._CornerStamp.end(), 0);
    around._Stamp = 1;
  }
  const std::uint32_t stamp = around._Stamp;
  const auto face = [&](std::size_t t) -> const glm::vec3& {
    if (around._FaceStamp[t] != stamp) {
      around._FaceStamp[t] = stamp;
      around._Faces[t] = FaceNormal(t * 3);
    }
    return around._Faces[t];
  };
  // A moved vertex changes the face of every triangle around it, and so the normal of each corner
  // of those faces. Walking faces rather than corners visits each shared corner once per face.
  around._Corners.clear();
  for (const std::int32_t moved : movedVertices) {
    for (const std::int32_t triangle : around.Around(static_cast<std::size_t>(moved))) {
      const auto t = static_cast<std::size_t>(triangle);
      if (around._FaceStamp[t] == stamp) continue;
      face(t);
      for (std::size_t k = 0; k < 3; ++k) {
        const auto corner = static_cast<std::size_t>(Triangles[t * 3 + k]);
        if (around._CornerStamp[corner] == stamp) continue;
        around._CornerStamp[corner] = stamp;
        around._Corners.push_back(static_cast<std::int32_t>(corner));
      }
    }
  }
  // Summed in triangle order from zero, as the full pass adds them, so the result is the same.
  for (const std::int32_t corner : around._Corners) {
    glm::vec3 sum(0);
    for (const std::int32_t triangle : around.Around(static_cast<std::size_t>(corner))) {
      sum += face(static_cast<std::size_t>(triangle));
    }
    Normals[static_cast<std::size_t>(corner)] = UnitNormal(sum);
  }
  MarkChanged();
}

}  // namespace Engine
