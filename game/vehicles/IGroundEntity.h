#pragma once
// A scene component that tells wheels what ground its object is made of.

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"
#include "vehicles/GroundConfig.h"

namespace Torvan {

/// Put on the object a wheel touches (the one carrying the collider). GroundDetection finds it
/// there, on that object only, and caches the answer for the rest of the scene.
class IGroundEntity : public Engine::Component {
 public:
  /// The ground at world position `position` (a wheel's contact point). May be empty when the
  /// authored record is; callers then use the scene's default ground.
  virtual const GroundConfigPtr& GetGroundConfig(const glm::vec3& position) const = 0;
};

}  // namespace Torvan
