#pragma once
// Float comparison and validity checks shared by the engine and game code.

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine {

/// True when a and b differ by less than 1e-6 of the larger magnitude, or by less than
/// 8 denormal steps near zero. Any NaN compares unequal.
inline bool Approximately(float a, float b) {
  const float tolerance = std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                   8.0f * std::numeric_limits<float>::denorm_min());
  return std::abs(b - a) < tolerance;
}

/// True when the points are closer than 1e-5 (squared distance below ~1e-10). NaN gives false.
inline bool ApproximatelyEqual(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < 9.9999994e-11f;
}

/// False for NaN and infinities.
inline bool IsFinite(float value) { return std::isfinite(value); }
/// False when any component is NaN or infinite.
inline bool IsFinite(const glm::vec2& v) { return IsFinite(v.x) && IsFinite(v.y); }
/// False when any component is NaN or infinite.
inline bool IsFinite(const glm::vec3& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
/// False when any component is NaN or infinite.
inline bool IsFinite(const glm::quat& q) {
  return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
}

}  // namespace Engine
