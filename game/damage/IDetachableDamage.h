#pragma once
// What the deformation asks of a part that impacts can loosen (hinged panels).

#include <span>

#include <glm/vec3.hpp>

namespace Torvan {

/// Implemented by the detachable body parts; the deformation finds every active implementer
/// below the vehicle at set-up and reaches it through this alone.
class IDetachableDamage {
 public:
  virtual ~IDetachableDamage() = default;
  /// Points in the part's local space at which impacts are measured; may be empty.
  virtual std::span<const glm::vec3> GetDamageCheckPoints() const = 0;
  /// An impact of strength `force` (>= 0, deformation units) reached one of the check points;
  /// called once per check point within reach.
  virtual void SetDamageForce(float force) = 0;
};

}  // namespace Torvan
