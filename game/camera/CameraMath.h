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

/// `current` moved at most `maxDistance` towards `target`; the target itself when it is that near.
inline glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
  const glm::vec3 d = target - current;
  const float distance = glm::length(d);
  if (distance == 0 || (maxDistance >= 0 && distance <= maxDistance)) return target;
  return current + d / distance * maxDistance;
}

}  // namespace Torvan
