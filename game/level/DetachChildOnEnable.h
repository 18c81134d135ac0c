#pragma once
// Takes one object out of its parent when this component becomes active, so it moves on its own.

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {

/// Each time it is enabled, with both references set, childObject leaves its parent (whichever
/// that is) and becomes a top-level object, keeping its world placement. parentObject is only
/// tested for presence. Either reference empty: nothing happens.
class DetachChildOnEnable : public Engine::Component {
 public:
  // ---- authored ----
  /// Only tested for presence.
  Engine::Handle<Engine::SceneObject> parentObject;
  /// The object taken out of its parent.
  Engine::Handle<Engine::SceneObject> childObject;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnEnable() override;
};

}  // namespace Torvan
