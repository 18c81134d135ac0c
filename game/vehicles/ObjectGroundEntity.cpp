/*
 * Answers each contact point with the same shared ground record, which is why the position goes
 * unused.
 */
#include "vehicles/ObjectGroundEntity.h"

namespace Torvan {

void ObjectGroundEntity::Reflect(Engine::FieldVisitor& v) {
  IGroundEntity::Reflect(v);
  VisitGroundConfig(v, "GroundConfig", GroundConfig);
}

const GroundConfigPtr& ObjectGroundEntity::GetGroundConfig(const glm::vec3& /*position*/) const { return GroundConfig; }

}  // namespace Torvan
