#pragma once
// Circles its object round a point, looking at it: the menu's slow turn round the display stand.

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"

namespace Torvan {

/// Every frame the object sits Distance from Target (Height above it), at an angle that grows
/// by DegreesPerSecond of unscaled time, and faces a point LookHeight above Target.
class OrbitCamera : public Engine::Component {
 public:
  // ---- authored ----
  Engine::Handle<Engine::Transform> Target;  ///< required; without it the object stays put
  float Distance = 6;            ///< m from the target, > 0
  float Height = 1.8f;           ///< m above the target
  float LookHeight = 0.6f;       ///< m above the target, the point looked at
  float DegreesPerSecond = 12;   ///< turn rate; negative turns the other way
  float StartAngle = 30;         ///< degrees round the target's up axis at the first frame

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  float _Angle = 0;
};

}  // namespace Torvan
