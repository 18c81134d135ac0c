#pragma once
// Keeps a node aimed at another node, for dashboard needles, mirrors and level props.

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"

namespace Torvan {

/// After all frame updates, turns its node (in its parent's axes) to face TargetTransform, with
/// world up, then applies RotationOffset. Without a parent or a target it does nothing; a target
/// at the node's own position keeps the last rotation.
class LookAtTransform : public Engine::Component {
 public:
  // ---- authored ----
  /// The node to face; required.
  Engine::Handle<Engine::Transform> TargetTransform;
  /// m, added to the aim direction in the parent's axes.
  glm::vec3 LocalPositionOffset{0};
  /// deg, Euler angles applied after the look rotation.
  glm::vec3 RotationOffset{0};
  /// For the designer only; the node's actual parent is used.
  Engine::Handle<Engine::Transform> ParentTransform;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnAfterUpdate() override;
};

}  // namespace Torvan
