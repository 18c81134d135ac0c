/*
 * Tells the engine's type registry about the game's assets and components, pairing each C++ type
 * with a name string and, for some components, with the phase in which it takes its fixed step.
 * The engine's own types go in first, then the player inputs, then the game's list, while three
 * helpers add the player, camera and AI types. Everything listed directly here goes into the one
 * registry returned by TypeRegistry::Instance, so this has to run before data naming these types
 * is read.
 */
#include "Registration.h"

#include "Engine/EngineTypes.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "ai/AITypes.h"
#include "ai/DriftAIControl.h"
#include "ai/PursuitAIControl.h"
#include "camera/CameraTypes.h"
#include "common/AdsSettings.h"
#include "common/GameSettings.h"
#include "common/LayerSettings.h"
#include "common/ResourcesSettings.h"
#include "common/Settings.h"
#include "damage/DamageableObject.h"
#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/MoveableDO.h"
#include "damage/VehicleDamageController.h"
#include "effects/CarVFX.h"
#include "effects/VehicleVFX.h"
#include "level/AdsInitializer.h"
#include "level/DetachChildOnEnable.h"
#include "level/InterstitialAd.h"
#include "level/MainLightsOnStart.h"
#include "level/ShowLater.h"
#include "menu/CarDisplayInfo.h"
#include "menu/CarSelector.h"
#include "menu/CarSpawner.h"
#include "menu/ControlsScreen.h"
#include "menu/LevelManager.h"
#include "menu/MenuNavigation.h"
#include "menu/OrbitCamera.h"
#include "menu/UnitsSwitch.h"
#include "menu/VolumeSlider.h"
#include "level/MoveRB.h"
#include "level/RagdolYaratCs.h"
#include "level/RandomSpawnerSC.h"
#include "level/ReleaseFromBodyOnEnable.h"
#include "level/SoundtrackManager.h"
#include "level/SpeedButtonSC.h"
#include "level/VantorAds.h"
#include "level/WallTestLauncher.h"
#include "level/zamanSC.h"
#include "player/PlayerInputs.h"
#include "player/PlayerTypes.h"
#include "race/PursuitCatch.h"
#include "race/RaceProgress.h"
#include "vehicles/AerodynamicForce.h"
#include "vehicles/BikeController.h"
#include "vehicles/BikeRider.h"
#include "vehicles/BikeWheel.h"
#include "vehicles/CarController.h"
#include "vehicles/CarLighting.h"
#include "vehicles/CarSFX.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/LightObject.h"
#include "vehicles/ObjectGroundEntity.h"
#include "vehicles/SetCOMRB.h"
#include "vehicles/TerrainGroundEntity.h"
#include "vehicles/TrailerController.h"
#include "vehicles/VehicleSFX.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Torvan {

// Keeps no "already done" flag, so a second call repeats each registration with the same name and
// type, and the registry and the helpers must accept that. A new component needs its header
// included above and a line here, plus a phase if its place among the vehicle steps matters.
void RegisterGameTypes() {
  Engine::RegisterEngineTypes();
  DefinePlayerInputs();  // before any bindings file is read
  auto& registry = Engine::TypeRegistry::Instance();
  // The name string is separate from the C++ name and carries no namespace: GameBalance::Settings
  // is known simply as "Settings". Renaming a class is harmless to data as long as its string
  // stays the same.
  registry.RegisterAsset<GameBalance::Settings>("Settings");
  registry.RegisterAsset<GameBalance::GameSettings>("GameSettings");
  registry.RegisterAsset<GameBalance::ResourcesSettings>("ResourcesSettings");
  registry.RegisterAsset<GameBalance::LayerSettings>("LayerSettings");
  registry.RegisterAsset<GameBalance::AdsSettings>("AdsSettings");
  registry.RegisterComponent<DamageableObject>("DamageableObject");
  registry.RegisterComponent<DetachableObject>("DetachableObject");
  registry.RegisterComponent<GlassDO>("GlassDO");
  registry.RegisterComponent<LightObject>("LightObject");
  registry.RegisterComponent<MoveableDO>("MoveableDO");
  registry.RegisterComponent<VehicleDamageController>("VehicleDamageController");
  registry.RegisterComponent<CarVFX>("CarVFX");
  registry.RegisterComponent<VehicleVFX>("VehicleVFX");
  // The second argument fixes when the component steps, whatever its position in this list.
  // SetCOMRB and AerodynamicForce below pass none, so they step after all five phases.
  registry.RegisterComponent<VehicleController>("VehicleController", StepPhases::VehicleBody);
  registry.RegisterComponent<SetCOMRB>("SetCOMRB");
  registry.RegisterComponent<AerodynamicForce>("AerodynamicForce");
  // Wheels are in the third phase and CarController in the second, so a wheel steps after the car
  // controllers and can use what they set in the same step.
  registry.RegisterComponent<Wheel>("Wheel", StepPhases::Wheels);
  registry.RegisterComponent<CarController>("CarController", StepPhases::CarControl);
  registry.RegisterComponent<TrailerController>("TrailerController", StepPhases::TrailersAndBikes);
  registry.RegisterComponent<BikeWheel>("BikeWheel", StepPhases::Wheels);
  // Bikes run the other way round from cars: BikeWheel is in the third phase and BikeController in
  // the fifth, so the controller steps after its wheels.
  registry.RegisterComponent<BikeController>("BikeController", StepPhases::TrailersAndBikes);
  registry.RegisterComponent<BikeRider>("BikeRider");
  registry.RegisterComponent<CarLighting>("CarLighting");
  registry.RegisterComponent<GroundDetection>("GroundDetection");
  registry.RegisterComponent<ObjectGroundEntity>("ObjectGroundEntity");
  registry.RegisterComponent<TerrainGroundEntity>("TerrainGroundEntity");
  registry.RegisterComponent<CarSFX>("CarSFX");
  registry.RegisterComponent<VehicleSFX>("VehicleSFX");
  registry.RegisterComponent<DetachChildOnEnable>("DetachChildOnEnable");
  registry.RegisterComponent<MainLightsOnStart>("MainLightsOnStart");
  registry.RegisterComponent<ShowLater>("ShowLater");
  registry.RegisterComponent<CarSelector>("CarSelector");
  registry.RegisterComponent<CarSpawner>("CarSpawner");
  registry.RegisterComponent<LevelManager>("LevelManager");
  registry.RegisterComponent<CarDisplayInfo>("CarDisplayInfo");
  registry.RegisterComponent<MenuNavigation>("MenuNavigation");
  registry.RegisterComponent<ControlsScreen>("ControlsScreen");
  registry.RegisterComponent<OrbitCamera>("OrbitCamera");
  registry.RegisterComponent<UnitsSwitch>("UnitsSwitch");
  registry.RegisterComponent<VolumeSlider>("VolumeSlider");
  registry.RegisterComponent<MoveRB>("MoveRB");
  // Two distinct types whose names differ by a single "l". Data must spell the one it means
  // exactly, since the other spelling is also a valid name.
  registry.RegisterComponent<RagdolYaratCs>("RagdolYaratCs");
  registry.RegisterComponent<RagdollYaratCs>("RagdollYaratCs");
  registry.RegisterComponent<RandomSpawnerSC>("RandomSpawnerSC");
  registry.RegisterComponent<ReleaseFromBodyOnEnable>("ReleaseFromBodyOnEnable");
  registry.RegisterComponent<WallTestLauncher>("WallTestLauncher");
  registry.RegisterComponent<SoundtrackManager>("SoundtrackManager");
  registry.RegisterComponent<SpeedButtonSC>("SpeedButtonSC");
  registry.RegisterComponent<zamanSC>("zamanSC");
  registry.RegisterComponent<AdsInitializer>("AdsInitializer");
  registry.RegisterComponent<InterstitialAd>("InterstitialAd");
  registry.RegisterComponent<VantorAds>("VantorAds");
  RegisterPlayerTypes();
  RegisterCameraTypes();
  RegisterAITypes();
  // Drivers come fourth, after the car controllers, so anything a driver sets for a CarController
  // is picked up in the next fixed step at the earliest.
  registry.RegisterComponent<DriftAIControl>("DriftAIControl", StepPhases::Drivers);
  registry.RegisterComponent<PursuitAIControl>("PursuitAIControl", StepPhases::Drivers);
  // Without a phase, RaceProgress and PursuitCatch step after the drivers, trailers and bikes.
  registry.RegisterComponent<RaceProgress>("RaceProgress");
  registry.RegisterComponent<PursuitCatch>("PursuitCatch");
}

}  // namespace Torvan
