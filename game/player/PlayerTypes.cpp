#include "player/PlayerTypes.h"

#include "Engine/Reflect/TypeRegistry.h"
#include "player/FPSCounter.h"
#include "player/FollowCamera.h"
#include "player/GameController.h"
#include "player/Menu.h"
#include "player/PlayerController.h"
#include "player/QualitySwitch.h"
#include "player/TargetFrameSwitch.h"
#include "player/UserInput.h"

namespace Torvan {

void RegisterPlayerTypes() {
  auto& registry = Engine::TypeRegistry::Instance();
  registry.RegisterComponent<GameController>("GameController");
  registry.RegisterComponent<PlayerController>("PlayerController");
  registry.RegisterComponent<UserInput>("UserInput");
  registry.RegisterComponent<FollowCamera>("FollowCamera");
  registry.RegisterComponent<Menu>("Menu");
  registry.RegisterComponent<QualitySwitch>("QualitySwitch");
  registry.RegisterComponent<TargetFrameSwitch>("TargetFrameSwitch");
  registry.RegisterComponent<FPSCounter>("FPSCounter");
}

}  // namespace Torvan
