#pragma once
// Templates the game instantiates on its own.

#include "Engine/Data/Asset.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan::GameBalance {

// The three references become the player controller and ground detection types once they exist.
class ResourcesSettings : public Engine::Asset {
 public:
  /// Player template instantiated on desktop builds.
  Engine::Handle<Engine::Component> PlayerControllerPrefab;
  /// Player template instantiated on mobile builds.
  Engine::Handle<Engine::Component> PlayerControllerPrefab_ForMobile;
  /// Ground detection template instantiated when a scene has none.
  Engine::Handle<Engine::Component> DefaultGroundDetection;

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan::GameBalance
