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

class Mesh;

/// The triangles around each vertex of one mesh, for recomputing the normals of a few moved
/// vertices (a dent) without a pass over the whole mesh. Also holds that recompute's scratch, so
/// keep one per mesh and rebuild it when the mesh's vertex or triangle counts change.
class VertexTriangles {
 public:
  /// Lists, for each vertex of `mesh`, the triangles it is a corner of, in triangle order (twice
  /// when it is two corners); triangles with an index outside Vertices are left out.
  void Build(const Mesh& mesh);
  /// Whether it was built for a mesh of `mesh`'s vertex and triangle counts.
  bool Fits(const Mesh& mesh) const;
  /// The triangles around `vertex` (indices into the mesh's triangles, not into Triangles).
  std::span<const std::int32_t> Around(std::size_t vertex) const;

 private:
  friend class Mesh;
  std::size_t _VertexCount = 0;
  std::size_t _IndexCount = 0;
  std::vector<std::int32_t> _First;      // per vertex, where its run in _Triangles starts; one more at the end
  std::vector<std::int32_t> _Triangles;  // the runs, vertex after vertex
  // Scratch of Mesh::RecalculateNormals(moved, ...): entries count as set when they carry _Stamp.
  std::vector<glm::vec3> _Faces;
  std::vector<std::uint32_t> _FaceStamp;
  std::vector<std::uint32_t> _CornerStamp;
  std::vector<std::int32_t> _Corners;
  std::uint32_t _Stamp = 0;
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
  /// The same normals for just the corners of the triangles around `movedVertices` (the only
  /// vertices that changed since the normals were last right), bit for bit what RecalculateNormals
  /// gives them; the other normals stay. `around` must be built for this mesh: when it does not fit
  /// it, or Normals is not one per vertex, every normal is recomputed. Out-of-range indices are
  /// skipped; duplicates are fine.
  void RecalculateNormals(std::span<const std::int32_t> movedVertices, VertexTriangles& around);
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
  /// The area-weighted normal of the triangle starting at Triangles[firstIndex]; indices in range.
  glm::vec3 FaceNormal(std::size_t firstIndex) const;
  /// `sum` of face normals made unit; straight up when it has no direction.
  static glm::vec3 UnitNormal(const glm::vec3& sum);

  mutable Bounds _Bounds;
  mutable std::uint64_t _BoundsVersion = 0;  // the Version _Bounds was computed at
  std::uint64_t _Version = 1;
};

}  // namespace Engine
