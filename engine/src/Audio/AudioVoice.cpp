/*
 * Pure functions for how a voice is heard from the listener's pose: its loudness over distance,
 * its pitch shift from motion and the direction it is panned to. AudioWorld uses the first two
 * while building voices, and the mixer uses PanPosition when it sets stereo gains.
 */
#include "Engine/Audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

float DistanceAttenuation(float distance, float minDistance, float maxDistance, float rolloff) {
  const float d = std::isfinite(distance) ? std::max(distance, 0.0f) : 0.0f;
  const float nearest = std::max(minDistance, 1e-4f);
  const float farthest = std::max(maxDistance, nearest);
  const float fall = std::isfinite(rolloff) ? std::max(rolloff, 0.0f) : 0.0f;
  // Full level up to nearest, then an inverse fall. With a minimum of 1, rolloff 1 and distance 4
  // it gives 1 / (1 + 3) = 0.25. Beyond farthest the level stays put instead of dropping to
  // silence.
  return nearest / (nearest + fall * (std::clamp(d, nearest, farthest) - nearest));
}

float DopplerFactor(const glm::vec3& sourcePosition, const glm::vec3& sourceVelocity, const glm::vec3& listenerPosition,
                    const glm::vec3& listenerVelocity, float dopplerLevel) {
  const glm::vec3 offset = listenerPosition - sourcePosition;
  const float distance = glm::length(offset);
  if (!(dopplerLevel > 0) || !std::isfinite(dopplerLevel) || !(distance > 1e-4f) || !std::isfinite(distance)) return 1;
  const glm::vec3 toListener = offset / distance;
  // Half the speed of sound at most, so the divisor below cannot reach zero. A source closing at
  // that limit gives 1 / (1 - 0.5) = 2.
  constexpr float Limit = 0.5f * SpeedOfSound;
  const auto along = [&](const glm::vec3& velocity, float sign) {
    const float speed = sign * dopplerLevel * glm::dot(velocity, toListener);
    return std::isfinite(speed) ? std::clamp(speed, -Limit, Limit) : 0.0f;
  };
  const float sourceCloses = along(sourceVelocity, 1);
  // The direction runs from source to listener, so a listener moving along it is getting away;
  // hence the minus sign.
  const float listenerCloses = along(listenerVelocity, -1);
  return std::clamp((SpeedOfSound + listenerCloses) / (SpeedOfSound - sourceCloses), 0.5f, 2.0f);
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
  // Straight ahead or behind, the cross product vanishes and gives no axis. The listener's up axis
  // then serves, which turns a sound from behind around the side.
  axis = axisLength > 1e-6f ? axis / axisLength : listener.Rotation * glm::vec3(0, 1, 0);
  // Rounding can push the dot product just past 1, where acos would return NaN.
  const float angle = std::acos(std::clamp(glm::dot(forward, toward), -1.0f, 1.0f));
  return listener.Position + glm::angleAxis(angle * blend, axis) * forward;
}

}  // namespace Engine
