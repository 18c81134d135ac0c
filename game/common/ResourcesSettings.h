#pragma once
// Templates the game instantiates on its own.

#include "Engine/Data/Asset.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {
class GroundDetection;
}

namespace Torvan::GameBalance {

// The two player references become the player controller type once it exists.
class ResourcesSettings : public Engine::Asset {
 public:
  /// Player template instantiated on desktop builds.
  Engine::Handle<Engine::Component> PlayerControllerPrefab;
  /// Player template instantiated on mobile builds.
  Engine::Handle<Engine::Component> PlayerControllerPrefab_ForMobile;
  /// Ground detection template instantiated when a scene has none.
  Engine::Handle<GroundDetection> DefaultGroundDetection;

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan::GameBalance
