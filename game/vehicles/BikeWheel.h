#pragma once
// A motorbike's wheel: the fork or swing arm carries the visible wheel, which only spins.

#include "vehicles/Wheel.h"

namespace Torvan {

/// A Wheel whose WheelView sits under the bike's fork or swing arm (not under the wheel's own
/// object): the after-frame update turns it about its axle and nothing else, since its position,
/// steering and lean come from the parts that carry it (BikeController).
class BikeWheel final : public Wheel {
 public:
  /// Spins WheelView by RPM; skipped while the vehicle is not visible.
  void OnAfterUpdate() override;
  /// The wheel's own shift, and the same shift of WheelView, which does not follow the wheel's object.
  void MoveObject(const glm::vec3& damageVelocity) override;
};

}  // namespace Torvan
