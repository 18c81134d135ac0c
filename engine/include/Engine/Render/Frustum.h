#pragma once
// View volumes and boxes in world space, for visibility and culling.

#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "Engine/Render/Mesh.h"

namespace Engine {

/// Six planes facing inwards: a point p is inside when dot(xyz, p) + w >= 0 for every plane.
struct Frustum {
  std::array<glm::vec4, 6> Planes{};  ///< left, right, bottom, top, near, far

  /// The volume a view-projection matrix maps onto OpenGL clip space (x, y, z in -w..w).
  static Frustum FromViewProjection(const glm::mat4& viewProjection);
  /// False only when the box lies wholly outside one plane. Conservative: a box just beyond a
  /// corner of the volume may still count as inside, which costs a draw, never a missing one.
  bool Intersects(const Bounds& box) const;
};

/// The axis-aligned box around the eight corners of `box` moved by `matrix` (rotation, scale
/// and translation); a rotated box grows.
Bounds TransformBounds(const Bounds& box, const glm::mat4& matrix);

}  // namespace Engine
