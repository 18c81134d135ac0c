#pragma once
// Blending helpers the camera rig shares.

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "common/MathExtentions.h"

namespace Torvan {

/// Normalised linear blend of two rotations along the shorter arc; `t` is clamped to 0..1.
inline glm::quat RotationLerp(const glm::quat& a, glm::quat b, float t) {
  t = MathExtentions::Clamp(t);
  if (glm::dot(a, b) < 0) b = -b;
  const glm::quat q = a * (1 - t) + b * t;
  const float length = glm::length(q);
  return length > 1e-8f ? q / length : b;
}

}  // namespace Torvan
