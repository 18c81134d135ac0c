/*
 * Binds a player component to one vehicle and records at bind time whether that vehicle was
 * usable. OnStart goes through the same virtual Initialize that other callers use, so an override
 * in a derived class runs on either path.
 */
#include "player/InitializePlayer.h"

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace Torvan {

void InitializePlayer::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("TargetVehicle", TargetVehicle);
}

void InitializePlayer::OnStart() {
  if (TargetVehicle) Initialize(TargetVehicle.Get());
}

bool InitializePlayer::Initialize(VehicleController* vehicle) {
  _Vehicle = vehicle;
  // The cast gives null for a vehicle that is not a car; such a vehicle still counts as
  // initialized.
  _Car = dynamic_cast<CarController*>(vehicle);
  // An object queued for destruction is still reachable this frame, but already gone for play.
  _IsInitialized = vehicle && !vehicle->GetSceneObject().DestroyQueued();
  if (!_IsInitialized) Engine::Log::Error("Error initialize player: Car is null");
  return _IsInitialized;
}

Torvan::GameController* InitializePlayer::GameController() { return Torvan::GameController::Instance(); }

}  // namespace Torvan
