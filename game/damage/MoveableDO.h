#pragma once
// A damageable part that an impact can also push out of place (wheels).

#include <glm/vec3.hpp>

#include "damage/DamageableObject.h"

namespace Torvan {

class MoveableDO : public DamageableObject {
 public:
  /// Adds `damageVelocity` (metres, already scaled by the impact) to the part's position
  /// relative to its parent. A non-finite displacement: one error line, the part stays.
  virtual void MoveObject(const glm::vec3& damageVelocity);
};

}  // namespace Torvan
