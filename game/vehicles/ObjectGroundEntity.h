#pragma once
// One ground for a whole object (a road, a ramp, a patch of gravel).

#include "vehicles/IGroundEntity.h"

namespace Torvan {

class ObjectGroundEntity : public IGroundEntity {
 public:
  /// The ground of every point of this object.
  GroundConfigPtr GroundConfig = std::make_shared<Torvan::GroundConfig>();

  void Reflect(Engine::FieldVisitor& v) override;
  /// GroundConfig, whatever the position.
  const GroundConfigPtr& GetGroundConfig(const glm::vec3& position) const override;
};

}  // namespace Torvan
