/*
 * Makes the computer drivers' assets and components known to the engine's type registry under
 * fixed string names, in one call.
 */
#include "ai/AITypes.h"

#include "Engine/Reflect/TypeRegistry.h"
#include "Registration.h"
#include "ai/AIConfigs.h"
#include "ai/AIPath.h"
#include "ai/AITrigger.h"
#include "ai/RaceAIControl.h"

namespace Torvan {

void RegisterAITypes() {
  auto& registry = Engine::TypeRegistry::Instance();
  registry.RegisterAsset<GameBalance::BaseAIConfigAsset>("BaseAIConfigAsset");
  registry.RegisterAsset<GameBalance::RaceAIConfigAsset>("RaceAIConfigAsset");
  registry.RegisterAsset<GameBalance::DriftAIConfigAsset>("DriftAIConfigAsset");
  registry.RegisterAsset<GameBalance::PursuitAIConfigAsset>("PursuitAIConfigAsset");
  registry.RegisterComponent<AIPath>("AIPath");
  registry.RegisterComponent<AITrigger>("AITrigger");
  // The driver is registered with a step phase; the path and the boost zone are registered without
  // one.
  registry.RegisterComponent<RaceAIControl>("RaceAIControl", StepPhases::Drivers);
}

}  // namespace Torvan
