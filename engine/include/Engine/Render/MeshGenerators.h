#pragma once
// Procedural meshes (boxes, wheels, car bodies), made from code or named in data files, so the
// game ships no opaque mesh files.
//
// Every generator replaces the mesh's vertices, normals, UVs and triangles (leaving it one slot), winds each triangle
// as Mesh documents (cross(b - a, c - a) points out) and bumps its Version. Faces are grids of
// their own vertices with split normals at sharp edges, so dents stay local and lighting stays
// crisp. Bad parameters are clamped into the limits below with one error line.

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Handle.h"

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

/// A torus round local z (a steering-wheel rim): `majorRadius` (m) from the axis to the tube's
/// centre, tube `minorRadius` (m), `segments` round the axis and `sides` round the tube.
void MakeTorus(Mesh& mesh, float majorRadius, float minorRadius, int segments, int sides);

/// The outline of a car's body, from which its shell, panels, glass and collision hull are all
/// generated, so that every part sits on the same surface. Car space: x right, y up, z forward,
/// the origin on the ground under the middle of the car.
struct CarShape {
  float Length = 4;          ///< m along z, centred on 0
  float Width = 1.7f;        ///< m along x at the shoulder
  float Bottom = 0.3f;       ///< m, height of the sills
  /// The top line seen from the side, as (z, height) m pairs in any order: nose, bonnet,
  /// windscreen, roof, rear; smoothly blended between pairs. Fewer than two: a flat top at 1.4 m.
  std::vector<glm::vec2> Profile;
  float Shoulder = 0.95f;    ///< m; above it the sides lean in
  float Tumblehome = 0.12f;  ///< 0..0.5, share of the width lost at the roof's height
  float CornerRadius = 0.18f;  ///< m (height share on the vertical), rounding of every edge
  float Spacing = 0.04f;     ///< m between neighbouring vertices, 0.01..1
  float FrontAxle = 1.25f;   ///< m, z of the front wheels' centres
  float RearAxle = -1.25f;   ///< m, z of the rear wheels' centres
  float WheelHeight = 0.48f; ///< m, height of the wheels' centres
  float ArchRadius = 0.4f;   ///< m; 0 cuts no arches
  float ArchInner = 0.55f;   ///< m from the middle; the arches are cut outboard of it
  float BedFront = 0;        ///< m, z where an open load bed starts (behind it the top is the bed floor); 0: none
  float BedWallHeight = 0;   ///< m of the bed's side walls above its floor

  void Reflect(FieldVisitor& visitor);
  /// Clamps bad fields into range; returns the problems found ("" when none).
  std::string Check();
  /// m, height of the top line at `z`.
  float TopAt(float z) const;
  /// m, the highest point of the top line.
  float RoofHeight() const;
};

/// Slots of a generated car shell.
enum class CarShellSlot { Paint = 0, Underside = 1, WindowTint = 2 };

/// The body shell of `shape`: one welded, evenly spaced surface (shape.Spacing apart) with the
/// wheel arches cut out and lined, and the bed walls when it has a bed. Slots: CarShellSlot.
/// Bad fields are clamped with one error line.
void MakeCarShell(Mesh& mesh, CarShape shape);
/// The same outline, closed, without arches or slots, `spacing` (m, 0.05..1) apart: a collision hull.
void MakeCarHull(Mesh& mesh, CarShape shape, float spacing);

/// Which part of a car shell a panel lies on. Panel rectangles are in that face's coordinates
/// before rounding: Top (x, z), Right and Left (z, height share 0..1), Front and Back (x,
/// height share 0..1); a rectangle reaching into the rounded edges follows them.
enum class CarFace { Top, Right, Left, Front, Back };

template <>
struct EnumTraits<CarFace> {
  static constexpr EnumMember Members[] = {{"Top", 0}, {"Right", 1}, {"Left", 2}, {"Front", 3}, {"Back", 4}};
};

/// Where a panel sits on the shell and how thick it is.
struct CarPanelSetup {
  CarFace Face = CarFace::Top;
  glm::vec2 Min{0};          ///< rectangle corner in the face's coordinates (see CarFace)
  glm::vec2 Max{0};
  float Lift = 0.01f;        ///< m off the shell (negative: inside it, for linings seen from the seat)
  float Thickness = 0.02f;   ///< m, 0.002..0.5
};

/// A closed slab following the shell of `shape` over `setup`'s rectangle, in car space.
void MakeCarPanel(Mesh& mesh, const CarShape& shape, CarPanelSetup setup);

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

/// "TorusMesh": a ring, such as a steering-wheel rim, generated from its fields on load.
class TorusMesh final : public Mesh {
 public:
  float MajorRadius = 0.18f;  ///< m, MinSize..MaxSize
  float MinorRadius = 0.015f; ///< m, MinSize..MajorRadius
  int Segments = 48;          ///< round the axis, 3..1024
  int Sides = 12;             ///< round the tube, 3..1024

  void Reflect(FieldVisitor& visitor) override;
  void OnLoaded() override;
  void Rebuild();
};

/// "CarShellMesh": a car's body shell generated from its shape on load; panels, glass and hulls
/// name it to sit on the same surface.
class CarShellMesh final : public Mesh {
 public:
  CarShape Shape;

  void Reflect(FieldVisitor& visitor) override;
  /// Clamps bad fields (one error line naming the asset), then Rebuild().
  void OnLoaded() override;
  void Rebuild();
};

/// "CarHullMesh": a few hundred points of a shell's outline for a convex collider.
class CarHullMesh final : public Mesh {
 public:
  Handle<Mesh> Shell;    ///< a CarShellMesh; anything else leaves the mesh empty with one error line
  float Spacing = 0.3f;  ///< m between points, 0.05..1

  void Reflect(FieldVisitor& visitor) override;
  void OnLoaded() override;
};

/// "CarPanelMesh": a bonnet, door, lid, bumper, pane or lining on a shell.
class CarPanelMesh final : public Mesh {
 public:
  Handle<Mesh> Shell;  ///< a CarShellMesh; anything else leaves the mesh empty with one error line
  CarPanelSetup Panel;

  void Reflect(FieldVisitor& visitor) override;
  void OnLoaded() override;
};

}  // namespace Engine
