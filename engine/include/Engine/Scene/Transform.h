#pragma once
// Position, rotation and scale of a scene object within its parent.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"

namespace Engine {

/// Every scene object has exactly one, created with it. World values are derived from the
/// chain of parents and kept until this transform or an ancestor changes: a change marks the
/// subtree stale and each value is recomputed on its next read. Setting a world value solves
/// for the local one.
class Transform final : public Component {
 public:
  const glm::vec3& LocalPosition() const { return _LocalPosition; }
  const glm::quat& LocalRotation() const { return _LocalRotation; }
  const glm::vec3& LocalScale() const { return _LocalScale; }
  void SetLocalPosition(const glm::vec3& position);
  void SetLocalRotation(const glm::quat& rotation);  ///< normalised here
  void SetLocalScale(const glm::vec3& scale);
  glm::vec3 LocalEulerAngles() const;                ///< degrees
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 EulerAngles() const;                     ///< degrees
  glm::vec3 LossyScale() const;
  void SetPosition(const glm::vec3& position);
  void SetRotation(const glm::quat& rotation);
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
  void SetEulerAngles(const glm::vec3& degrees);

  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;
  /// Turns the object so its forward points at `target`.
  void LookAt(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));
  /// Adds a rotation given in Euler degrees, about the object's own axes or the world's.
  void Rotate(const glm::vec3& degrees, bool worldSpace = false);
  void Translate(const glm::vec3& offset, bool worldSpace = false);

  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const;
  glm::vec3 TransformPoint(const glm::vec3& localPoint) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& worldPoint) const;
  glm::vec3 TransformDirection(const glm::vec3& localDirection) const;   ///< rotation only
  glm::vec3 InverseTransformDirection(const glm::vec3& worldDirection) const;
  glm::vec3 TransformVector(const glm::vec3& localVector) const;         ///< rotation and scale
  glm::vec3 InverseTransformVector(const glm::vec3& worldVector) const;

  Transform* Parent() const { return _Parent; }
  /// Re-parents; with keepWorldPose the world position, rotation and (approximately) scale stay.
  /// Refuses, with an error line, a parent that is this transform or one of its descendants.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  Transform& Root();
  std::size_t ChildCount() const { return _Children.size(); }
  Transform* GetChild(std::size_t index) const;
  std::span<Transform* const> Children() const { return _Children; }
  std::size_t SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  /// Descendant by a "/"-separated path of names; nullptr when absent.
  Transform* Find(std::string_view path) const;
  /// True when `ancestor` is this transform or one of its ancestors.
  bool IsChildOf(const Transform& ancestor) const;

 private:
  friend class SceneObject;
  friend class Scene;
  void DetachFromParent();
  /// Marks every world value of this transform and its subtree stale.
  void MarkWorldStale();

  // Bits of _Stale: the world values to recompute on their next read.
  enum StaleBit : std::uint8_t { StalePosition = 1, StaleRotation = 2, StaleScale = 4, StaleMatrix = 8, StaleAll = 15 };

  glm::vec3 _LocalPosition{0};
  glm::quat _LocalRotation{1, 0, 0, 0};
  glm::vec3 _LocalScale{1};
  Transform* _Parent = nullptr;  // owned together by the scene: parent outlives its children's links
  std::vector<Transform*> _Children;
  mutable glm::vec3 _WorldPosition{0};
  mutable glm::quat _WorldRotation{1, 0, 0, 0};
  mutable glm::vec3 _WorldScale{1};
  mutable glm::mat4 _WorldMatrix{1};
  mutable std::uint8_t _Stale = StaleAll;
};

}  // namespace Engine
