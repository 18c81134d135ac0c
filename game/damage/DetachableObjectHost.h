#pragma once
// What a detachable part needs of the vehicle's damage controller above it.

#include "Engine/Physics/Collision.h"

namespace Torvan {

/// Implemented by the component that deforms and damages the vehicle. A loose part hands it the
/// collisions of its own body, so a hanging panel that hits something damages the vehicle too.
class IDetachableObjectHost {
 public:
  virtual ~IDetachableObjectHost() = default;
  /// One collision report, as seen from the reporting body; `fromStayCollistion` is false for the
  /// first contact of a collision and true for each step it lasts.
  virtual void OnCollision(const Engine::Collision& collision, bool fromStayCollistion) = 0;
};

}  // namespace Torvan
