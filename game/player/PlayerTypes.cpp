/*
 * Ties component classes to the names under which the engine's type registry knows them. A single
 * function fills the registry's shared instance, one line per class.
 */
#include "player/PlayerTypes.h"

#include "Engine/Reflect/TypeRegistry.h"
#include "player/CarStateUI.h"
#include "player/DashboardInsideCar.h"
#include "player/DisappearingText.h"
#include "player/GearHint.h"
#include "player/KeysText.h"
#include "player/FPSCounter.h"
#include "player/GameController.h"
#include "player/Menu.h"
#include "player/MobileButtonsPanel.h"
#include "player/MobileUI.h"
#include "player/PlayerController.h"
#include "player/QualitySwitch.h"
#include "player/TargetFrameSwitch.h"
#include "player/UserInput.h"
#include "player/WorldBounds.h"

namespace Torvan {

void RegisterPlayerTypes() {
  auto& registry = Engine::TypeRegistry::Instance();
  // The strings are independent of the C++ names: renaming a class leaves its registered name as
  // it was. InitializePlayer, the base of PlayerController, UserInput and GearHint, has no entry
  // of its own.
  registry.RegisterComponent<GameController>("GameController");
  registry.RegisterComponent<PlayerController>("PlayerController");
  registry.RegisterComponent<UserInput>("UserInput");
  registry.RegisterComponent<Menu>("Menu");
  registry.RegisterComponent<QualitySwitch>("QualitySwitch");
  registry.RegisterComponent<TargetFrameSwitch>("TargetFrameSwitch");
  registry.RegisterComponent<FPSCounter>("FPSCounter");
  registry.RegisterComponent<CarStateUI>("CarStateUI");
  registry.RegisterComponent<DashboardInsideCar>("DashboardInsideCar");
  registry.RegisterComponent<DisappearingText>("DisappearingText");
  registry.RegisterComponent<GearHint>("GearHint");
  registry.RegisterComponent<KeysText>("KeysText");
  // This class comes in through MobileUI.h, which includes CustomButton.h for its held buttons.
  registry.RegisterComponent<CustomButton>("CustomButton");
  registry.RegisterComponent<MobileUI>("MobileUI");
  registry.RegisterComponent<MobileButtonsPanel>("MobileButtonsPanel");
  registry.RegisterComponent<WorldBounds>("WorldBounds");
}

}  // namespace Torvan
