// The car's side of trailer coupling: what is in reach, and the coupling command.

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "common/ActionExtentions.h"
#include "common/MaskExtentions.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"

namespace Torvan {

void CarController::OnTriggerEnter(Engine::Collider& other) {
  if (!MaskExtentions::LayerInMask(TrailerConnectorMask, other.GetSceneObject().Layer())) return;
  Engine::Rigidbody* body = other.AttachedRigidbody();
  if (!body) return;
  _CanConnectTrailer = true;
  _NearestTrailer = body->GetComponent<TrailerController>();
}

void CarController::OnTriggerExit(Engine::Collider& other) {
  // While towing, the coupling stays "in reach": the command means uncouple then.
  if (_ConnectedTrailer) return;
  if (!MaskExtentions::LayerInMask(TrailerConnectorMask, other.GetSceneObject().Layer())) return;
  _NearestTrailer = nullptr;
  _CanConnectTrailer = false;
}

void CarController::TryConnectDisconnectTrailer() {
  TrailerController* connected = _ConnectedTrailer.Get();
  TrailerController* nearest = _NearestTrailer.Get();
  if (!connected && !nearest) return;
  if (connected) {
    _ConnectedTrailer = nullptr;  // first: the trailer's uncoupling may ask the car again
    connected->ConnectVehicle(nullptr);
  } else {
    _ConnectedTrailer = nearest;
    nearest->ConnectVehicle(this);
    // A coupling the trailer refused leaves nothing coupled.
    if (nearest->ConnectedToCar() != this) _ConnectedTrailer = nullptr;
  }
  ActionExtentions::SafeInvoke(OnConnectTrailer);
}

}  // namespace Torvan
