#pragma once
// Vector helpers for moving towards and following targets.

#include <glm/vec3.hpp>

namespace Torvan::VectorExtentions {

/// `current` moved at most `maxDistance` towards `target`; the target itself when it is that near.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);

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
