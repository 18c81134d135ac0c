#pragma once
// Triangle meshes with readable and writable vertex data.

#include <cstdint>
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

/// A mesh asset. Shared meshes are authored data; a mesh filter hands out a private copy for
/// editing (denting). Every edit through SetVertices/SetNormals bumps Version so colliders and
/// renderers know to rebuild.
class Mesh : public Asset {
 public:
  std::vector<glm::vec3> Vertices;
  std::vector<glm::vec3> Normals;
  std::vector<glm::vec2> UV;
  std::vector<std::int32_t> Triangles;  ///< three vertex indices per triangle

  void Reflect(FieldVisitor& visitor) override;
  void OnLoaded() override;

  void SetVertices(std::vector<glm::vec3> vertices);
  void SetNormals(std::vector<glm::vec3> normals);
  /// Smooth normals from the triangles; degenerate triangles add nothing.
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& GetBounds() const { return _Bounds; }
  std::uint64_t Version() const { return _Version; }
  /// Call after editing Vertices in place.
  void MarkChanged() { ++_Version; }
  /// False, with one error line, when a triangle index is out of range or counts disagree.
  bool Validate(const char* context) const;
  void CopyFrom(const Mesh& other);

 private:
  Bounds _Bounds;
  std::uint64_t _Version = 1;
};

}  // namespace Engine
