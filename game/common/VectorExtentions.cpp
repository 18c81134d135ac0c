/*
 * Small vector maths for stepping towards a point, flattening to the ground plane and trailing a
 * moving target; the functions keep no state.
 */
#include "common/VectorExtentions.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace Torvan::VectorExtentions {

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
  const glm::vec3 d = target - current;
  const float distance = glm::length(d);
  // Equal points return here because the division below needs a nonzero length. A negative
  // maxDistance skips this return and steps away from the target.
  if (distance == 0 || (maxDistance >= 0 && distance <= maxDistance)) return target;
  return current + d / distance * maxDistance;
}

glm::vec3 ZeroHeight(const glm::vec3& vector) { return {vector.x, 0.0f, vector.z}; }

glm::vec3 SuperSmoothLerp(const glm::vec3& currentPos, const glm::vec3& targetOldPos, const glm::vec3& targetCurrentPos,
                          float time, float speed) {
  const float k = speed * time;
  if (k == 0.0f) return currentPos;  // no time or no speed: nothing moves
  const glm::vec3 d = (targetCurrentPos - targetOldPos) / k;
  // With currentPos and targetOldPos at 0, targetCurrentPos at 1 and k = 1, d is 1 and the result
  // is e^-1, about 0.37.
  return targetCurrentPos - d + (currentPos - targetOldPos + d) * std::exp(-k);
}

}  // namespace Torvan::VectorExtentions
