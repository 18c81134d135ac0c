/*
 * Converts between quaternions and degree angles, axes and directions, and measures or limits the
 * turn between two of them. Euler and ToEuler share one axis order and have to change together.
 * Vectors too short to give a direction yield the identity or a zero angle instead of NaN.
 */
#include "Engine/Core/Rotation.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace Engine {

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // -90 gives 270. A tiny negative such as -1e-9 rounds to exactly 360 after the addition, hence
  // the second check.
  return d >= 360.0f ? 0.0f : d;
}
}  // namespace

glm::quat Euler(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // Read right to left: the turn about Z is applied first, then X, then Y.
  return glm::normalize(qy * qx * qz);
}

glm::vec3 ToEuler(const glm::quat& rotation) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  // m[col][row]; the rotation is Ry * Rx * Rz.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0;
  float z = 0;
  // Within about 0.8 degrees of straight up or down, Y and Z turn about nearly the same axis. Z
  // then stays 0 and Y takes the whole turn.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  const float len = glm::length(axis);
  if (len < 1e-12f) return glm::quat(1, 0, 0, 0);
  return glm::angleAxis(glm::radians(degrees), axis / len);
}

// The result maps +Z to forward and +Y as close to up as a right angle allows.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-12f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = forward / len;
  glm::vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Up parallel to forward: any perpendicular will do.
    r = glm::cross(std::abs(f.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
  const float lf = glm::length(from);
  const float lt = glm::length(to);
  if (lf < 1e-12f || lt < 1e-12f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 a = from / lf;
  const glm::vec3 b = to / lt;
  const float d = glm::dot(a, b);
  if (d < -0.999999f) {
    // Opposite directions: half a turn about any perpendicular.
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), a);
    // The first cross product vanishes when a lies along X, so Y is used instead.
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const glm::vec3 c = glm::cross(a, b);
  // Normalizing (1 + cos, cross) halves the angle without trigonometry: at 90 degrees w is
  // 1/sqrt(2), the cosine of 45. Near 180 both parts vanish, which is why that case returned
  // earlier.
  return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
  const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  // Rounding can push the ratio just past 1, where acos returns NaN.
  const float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return glm::degrees(std::acos(c));
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  const float unsignedAngle = Angle(from, to);
  // From +X to +Y is 90 about +Z and -90 about -Z; a zero product counts as positive.
  const float sign = glm::dot(axis, glm::cross(from, to)) < 0 ? -1.0f : 1.0f;
  return unsignedAngle * sign;
}

float Angle(const glm::quat& a, const glm::quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : glm::degrees(std::acos(d) * 2.0f);
}

glm::quat RotateTowards(const glm::quat& current, const glm::quat& target, float maxDegrees) {
  const float angle = Angle(current, target);
  // Also keeps the division below away from zero. With 90 degrees to go and a limit of 30, the
  // slerp factor is 1/3.
  if (angle <= 0) return target;
  return glm::slerp(current, target, std::min(1.0f, maxDegrees / angle));
}

}  // namespace Engine
