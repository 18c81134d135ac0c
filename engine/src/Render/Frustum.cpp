#include "Engine/Render/Frustum.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace Engine {

Frustum Frustum::FromViewProjection(const glm::mat4& m) {
  // Rows of the matrix (glm is column-major: m[column][row]).
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  f.Planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& plane : f.Planes) {
    const float length = glm::length(glm::vec3(plane));
    if (length > 0) plane /= length;
  }
  return f;
}

bool Frustum::Intersects(const Bounds& box) const {
  for (const glm::vec4& plane : Planes) {
    const glm::vec3 normal(plane);
    // Signed distance of the box's corner furthest along the plane's normal.
    const float reach = glm::dot(glm::abs(normal), box.Extents);
    if (glm::dot(normal, box.Center) + plane.w + reach < 0) return false;
  }
  return true;
}

Bounds TransformBounds(const Bounds& box, const glm::mat4& matrix) {
  // The box around the moved corners, without visiting them: each world extent sums the
  // absolute contributions of the local extents.
  const glm::vec3 centre = glm::vec3(matrix * glm::vec4(box.Center, 1));
  glm::vec3 extents(0);
  for (int column = 0; column < 3; ++column) extents += glm::abs(glm::vec3(matrix[column])) * box.Extents[column];
  return {centre, extents};
}

}  // namespace Engine
