/*
 * Aims a node at its target by working in the parent's axes, so the result can be written directly
 * as a local rotation.
 */
#include "camera/LookAtTransform.h"

#include <glm/geometric.hpp>

#include "Engine/Core/Rotation.h"

namespace Torvan {

void LookAtTransform::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("TargetTransform", TargetTransform);
  v.Visit("LocalPositionOffset", LocalPositionOffset);
  v.Visit("RotationOffset", RotationOffset);
  v.Visit("ParentTransform", ParentTransform);
}

void LookAtTransform::OnAfterUpdate() {
  Engine::Transform& self = GetTransform();
  const Engine::Transform* parent = self.Parent();
  const Engine::Transform* target = TargetTransform.Get();
  if (!parent || !target) return;
  const glm::vec3 direction =
      parent->InverseTransformDirection(target->Position() - self.Position()) + LocalPositionOffset;
  // This is a squared length, so it stops directions shorter than 1e-6, which define no facing.
  if (glm::dot(direction, direction) < 1e-12f) return;
  // Multiplied on the right, the offset turns the node about its already aimed axes.
  self.SetLocalRotation(Engine::LookRotation(direction, Engine::Up) * Engine::Euler(RotationOffset));
}

}  // namespace Torvan
