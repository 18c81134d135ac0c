#include "Registration.h"

#include "Engine/EngineTypes.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "common/GameSettings.h"
#include "common/LayerSettings.h"
#include "common/ResourcesSettings.h"
#include "common/Settings.h"
#include "damage/DamageableObject.h"
#include "damage/MoveableDO.h"

namespace Torvan {

void RegisterGameTypes() {
  Engine::RegisterEngineTypes();
  auto& registry = Engine::TypeRegistry::Instance();
  registry.RegisterAsset<GameBalance::Settings>("Settings");
  registry.RegisterAsset<GameBalance::GameSettings>("GameSettings");
  registry.RegisterAsset<GameBalance::ResourcesSettings>("ResourcesSettings");
  registry.RegisterAsset<GameBalance::LayerSettings>("LayerSettings");
  registry.RegisterComponent<DamageableObject>("DamageableObject");
  registry.RegisterComponent<MoveableDO>("MoveableDO");
}

}  // namespace Torvan
