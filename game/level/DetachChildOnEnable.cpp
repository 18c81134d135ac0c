/*
 * Frees childObject from its parent on enable, provided both references are set.
 */
#include "level/DetachChildOnEnable.h"

#include "Engine/Scene/SceneObject.h"

namespace Torvan {

void DetachChildOnEnable::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("parentObject", parentObject);
  v.Visit("childObject", childObject);
}

void DetachChildOnEnable::OnEnable() {
  if (!childObject || !parentObject) return;
  // No parent means top level; true keeps the world placement, so the object does not jump.
  childObject->GetTransform().SetParent(nullptr, true);
}

}  // namespace Torvan
