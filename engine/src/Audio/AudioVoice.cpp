#include "Engine/Audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
  const float d = std::isfinite(distance) ? std::max(distance, 0.0f) : 0.0f;
  const float nearest = std::max(minDistance, 1e-4f);
  const float farthest = std::max(maxDistance, nearest);
  return nearest / std::clamp(d, nearest, farthest);
}

glm::vec3 PanPosition(const AudioListenerPose& listener, const glm::vec3& voicePosition, float spatialBlend) {
  const glm::vec3 offset = voicePosition - listener.Position;
  const float distance = glm::length(offset);
  if (!(distance > 1e-4f)) return listener.Position;
  const glm::vec3 forward = listener.Rotation * glm::vec3(0, 0, 1);
  const glm::vec3 toward = offset / distance;
  const float blend = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
  // Turning (rather than mixing the vectors) keeps the pan steady for sounds right behind.
  glm::vec3 axis = glm::cross(forward, toward);
  const float axisLength = glm::length(axis);
  axis = axisLength > 1e-6f ? axis / axisLength : listener.Rotation * glm::vec3(0, 1, 0);
  const float angle = std::acos(std::clamp(glm::dot(forward, toward), -1.0f, 1.0f));
  return listener.Position + glm::angleAxis(angle * blend, axis) * forward;
}

}  // namespace Engine
