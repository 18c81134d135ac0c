#pragma once
// Vector helpers for following moving targets on the ground plane.

#include <glm/vec3.hpp>

namespace Torvan::VectorExtentions {

/// (vector.x, 0, vector.z).
glm::vec3 ZeroHeight(const glm::vec3& vector);

/// Exponential follow of a target that moved from `targetOldPos` to `targetCurrentPos` during
/// `time` seconds, at `speed` per second: with k = speed * time and
/// d = (targetCurrentPos - targetOldPos) / k, the result is
/// targetCurrentPos - d + (currentPos - targetOldPos + d) * e^-k.
/// k = 0 gives `currentPos` (the formula's limit; it would divide by zero).
glm::vec3 SuperSmoothLerp(const glm::vec3& currentPos, const glm::vec3& targetOldPos, const glm::vec3& targetCurrentPos,
                          float time, float speed);

}  // namespace Torvan::VectorExtentions
