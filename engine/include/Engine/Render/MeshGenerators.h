#pragma once
// Procedural meshes (boxes, wheels, car bodies), made from code or named in data files, so the
// game ships no opaque mesh files.
//
// Every generator replaces the mesh's vertices, normals, UVs and triangles (leaving it one slot), winds each triangle
// as Mesh documents (cross(b - a, c - a) points out) and bumps its Version. Faces are grids of
// their own vertices with split normals at sharp edges, so dents stay local and lighting stays
// crisp. Bad parameters are clamped into the limits below with one error line.

#include <glm/vec3.hpp>

#include "Engine/Render/Mesh.h"

namespace Engine {

struct MeshGeneratorLimits {
  static constexpr float MinSize = 0.01f;          ///< m; smaller or non-finite sizes clamp here
  static constexpr float MaxSize = 10000;          ///< m; a 10 km mesh is a whole level, larger is a typo
  static constexpr int MinSubdivisions = 1;
  static constexpr int MaxSubdivisions = 64;       ///< 25k vertices a box; keeps a typo from allocating gigabytes
  static constexpr int MinSegments = 3;
  static constexpr int MaxSegments = 1024;
};

/// An axis-aligned box of `size` (m) centred at the origin; each face a `subdivisions`² grid,
/// 6·(n+1)² vertices.
void MakeBox(Mesh& mesh, glm::vec3 size, int subdivisions);

/// A wheel: a cylinder with its axle along local x, centred at the origin, `width` (m) across and
/// `radius` (m), with `segments` around and flat caps. Side normals are smooth (radial).
void MakeCylinder(Mesh& mesh, float radius, float width, int segments);

/// A simple car body: a box hull of the lower half of `height` and a narrower, tapered cabin on
/// top, `length` along z and `width` along x centred at the origin, bottom at y = 0. Both parts
/// are closed boxes of `subdivisions`² grids per face (588 vertices at 6).
void MakeCarBody(Mesh& mesh, float length, float width, float height, int subdivisions);

/// "BoxMesh": a mesh asset generated from its fields on load. Only the fields are authored; the
/// vertex data is derived from them, so data files cannot list vertices here.
class BoxMesh final : public Mesh {
 public:
  glm::vec3 Size{1, 1, 1};  ///< m per axis, MinSize..MaxSize
  int Subdivisions = 1;     ///< grid cells along each face edge, 1..64

  void Reflect(FieldVisitor& visitor) override;
  /// Clamps bad fields (one error line naming the asset), then Rebuild().
  void OnLoaded() override;
  /// Regenerates the vertices from the fields, for changes made in code.
  void Rebuild();
};

/// "CylinderMesh": a wheel-shaped mesh asset generated from its fields on load.
class CylinderMesh final : public Mesh {
 public:
  float Radius = 0.35f;  ///< m, MinSize..MaxSize
  float Width = 0.25f;   ///< m along the axle (local x), MinSize..MaxSize
  int Segments = 24;     ///< around the axle, 3..1024

  void Reflect(FieldVisitor& visitor) override;
  /// Clamps bad fields (one error line naming the asset), then Rebuild().
  void OnLoaded() override;
  void Rebuild();
};

/// "CarBodyMesh": a car-body mesh asset generated from its fields on load.
class CarBodyMesh final : public Mesh {
 public:
  float Length = 4.2f;   ///< m along z, MinSize..MaxSize
  float Width = 1.8f;    ///< m along x, MinSize..MaxSize
  float Height = 1.4f;   ///< m along y, MinSize..MaxSize
  int Subdivisions = 6;  ///< grid cells along each face edge, 1..64

  void Reflect(FieldVisitor& visitor) override;
  /// Clamps bad fields (one error line naming the asset), then Rebuild().
  void OnLoaded() override;
  void Rebuild();
};

}  // namespace Engine
