#pragma once
// Rotation helpers in the engine's frame: x right, y up, z forward; angles in degrees.
// Euler angles apply z (roll) first, then x (pitch, positive tilts forward down), then y (yaw,
// positive turns forward towards right).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine {

inline constexpr glm::vec3 Right{1, 0, 0};
inline constexpr glm::vec3 Up{0, 1, 0};
inline constexpr glm::vec3 Forward{0, 0, 1};

/// Quaternion from Euler angles in degrees.
glm::quat Euler(const glm::vec3& degrees);
inline glm::quat Euler(float x, float y, float z) { return Euler(glm::vec3(x, y, z)); }
/// Euler angles in degrees, each in [0, 360), that Euler() maps back to the same rotation.
glm::vec3 ToEuler(const glm::quat& rotation);
/// Rotation by `degrees` about `axis` (normalised here; a zero axis gives identity).
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible;
/// identity for a zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = Up);
/// Smallest rotation taking direction `from` to direction `to`.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
/// Unsigned angle in degrees between two directions (0 when either is zero).
float Angle(const glm::vec3& from, const glm::vec3& to);
/// Angle in degrees from `from` to `to`, positive when the turn is clockwise looking down `axis`
/// in this frame (towards right when the axis is up).
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
/// Angle in degrees between two rotations.
float Angle(const glm::quat& a, const glm::quat& b);
/// Moves `current` towards `target` by at most `maxDegrees`.
glm::quat RotateTowards(const glm::quat& current, const glm::quat& target, float maxDegrees);

}  // namespace Engine
