#pragma once
// Triangle meshes with readable and writable vertex data.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Data/Asset.h"

namespace Engine {

/// Axis-aligned box.
struct Bounds {
  glm::vec3 Center{0};
  glm::vec3 Extents{0};  ///< half sizes
  glm::vec3 Min() const { return Center - Extents; }
  glm::vec3 Max() const { return Center + Extents; }
  glm::vec3 Size() const { return Extents * 2.0f; }
  void Encapsulate(const glm::vec3& point);
};

/// One material slot's share of a mesh: a run of whole triangles in Mesh::Triangles.
struct SubMesh {
  std::int32_t FirstTriangle = 0;  ///< triangles (not indices) from the start of Triangles, 0..
  std::int32_t TriangleCount = 0;  ///< 0..; a run past the end of Triangles is refused (the slot draws nothing)

  void Reflect(FieldVisitor& visitor);
};

/// A mesh asset. Shared meshes are authored data; a mesh filter hands out a private copy for
/// editing (denting). Every edit through SetVertices/SetNormals bumps Version so colliders and
/// renderers know to rebuild.
///
/// Winding: a triangle (a, b, c) faces where cross(b - a, c - a) points, which in this frame
/// (x right, y up, z forward) means its corners run clockwise seen from the front. Generated
/// meshes wind every triangle that way with outward normals, so RecalculateNormals agrees.
class Mesh : public Asset {
 public:
  std::vector<glm::vec3> Vertices;
  std::vector<glm::vec3> Normals;
  std::vector<glm::vec2> UV;
  std::vector<std::int32_t> Triangles;  ///< three vertex indices per triangle
  /// The triangles of each material slot (slot i draws with the renderer's Materials[i]); runs may
  /// overlap or leave triangles out. Empty: one slot holding every triangle, as older files have it.
  /// Edit through SetSubMeshes or AddSubMesh, or call MarkChanged after editing in place.
  std::vector<SubMesh> SubMeshes;

  void Reflect(FieldVisitor& visitor) override;
  void OnLoaded() override;

  void SetVertices(std::vector<glm::vec3> vertices);
  void SetNormals(std::vector<glm::vec3> normals);
  void SetSubMeshes(std::vector<SubMesh> subMeshes);
  /// Appends `triangles` (three vertex indices each) to Triangles as a new slot and returns the
  /// slot; a mesh without sub-meshes first makes its existing triangles slot 0. Trailing indices
  /// short of a whole triangle, in `triangles` or already in Triangles, are dropped.
  int AddSubMesh(std::span<const std::int32_t> triangles);
  /// Slots: SubMeshes.size(), or 1 for a mesh without sub-meshes.
  int SubMeshCount() const;
  /// The triangles of `slot`: for a mesh without sub-meshes slot 0 is every triangle. An empty run
  /// for a slot out of 0..SubMeshCount()-1 or one whose run leaves Triangles.
  SubMesh SubMeshAt(int slot) const;
  /// Smooth normals from the triangles; degenerate triangles add nothing.
  void RecalculateNormals();
  void RecalculateBounds();
  /// The box around Vertices as of the last change; recomputed on first read after Version moves,
  /// so edits made through SetVertices or MarkChanged show without calling RecalculateBounds.
  const Bounds& GetBounds() const;
  std::uint64_t Version() const { return _Version; }
  /// Call after editing Vertices in place.
  void MarkChanged() { ++_Version; }
  /// False, with one error line, when a triangle index is out of range or counts disagree.
  bool Validate(const char* context) const;
  /// False, with one error line naming every bad slot, when a sub-mesh's run is negative or leaves
  /// Triangles; those slots draw nothing, the others are unaffected.
  bool ValidateSubMeshes(const char* context) const;
  void CopyFrom(const Mesh& other);

 private:
  void ComputeBounds() const;

  mutable Bounds _Bounds;
  mutable std::uint64_t _BoundsVersion = 0;  // the Version _Bounds was computed at
  std::uint64_t _Version = 1;
};

}  // namespace Engine
