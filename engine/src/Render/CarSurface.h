#pragma once
// The car outline as a surface: a rounded box in "shape space" (x and z in metres, y the share
// of the local height, 0 at the sills and 1 on the top line) bent into car space. The shell
// and every panel place their points through it, so they all lie on one surface.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Render/MeshGenerators.h"

namespace Engine {

class CarSurface {
 public:
  explicit CarSurface(const CarShape& shape);

  /// Half extents of the shape-space box: (half width, 1, half length); y runs 0..1.
  glm::vec3 HalfSize() const { return _Half; }
  /// A point on the unrounded box's surface, rounded onto the corners and bent into car space.
  glm::vec3 Place(const glm::vec3& boxPoint) const;
  /// The unrounded box point of `face` at face coordinates `at` (see CarFace).
  glm::vec3 FacePoint(CarFace face, glm::vec2 at) const;
  /// The outward direction of the unrounded face.
  static glm::vec3 FaceNormal(CarFace face);
  /// Surface normal at `at` on `face`, from the surface's own slope there.
  glm::vec3 NormalAt(CarFace face, glm::vec2 at) const;
  const CarShape& Shape() const { return _Shape; }

 private:
  glm::vec3 Round(const glm::vec3& p) const;
  glm::vec3 Bend(const glm::vec3& q) const;

  CarShape _Shape;
  glm::vec3 _Half;
  float _Roof;
};

}  // namespace Engine
