/*
 * Shifts a part by adding to its local position, so repeated hits add up; a NaN let in once would
 * stay through every later addition.
 */
#include "damage/MoveableDO.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

void MoveableDO::MoveObject(const glm::vec3& damageVelocity) {
  if (!Engine::IsFinite(damageVelocity)) {
    Engine::Log::Error("MoveableDO \"{}\": displacement is not finite, ignored", GetSceneObject().Name);
    return;
  }
  Engine::Transform& transform = GetTransform();
  transform.SetLocalPosition(transform.LocalPosition() + damageVelocity);
}

}  // namespace Torvan
