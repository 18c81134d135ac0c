/*
 * Binds the player root first and passes the vehicle to the listed parts only if that succeeded. A
 * failed bind queues the whole player object for destruction, so callers must check the result
 * before using it.
 */
#include "player/PlayerController.h"

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

void PlayerController::Reflect(Engine::FieldVisitor& v) {
  InitializePlayer::Reflect(v);
  v.Visit("InitializeObjects", InitializeObjects);
}

bool PlayerController::Initialize(VehicleController* vehicle) {
  const bool initialized = InitializePlayer::Initialize(vehicle);
  if (!initialized) {
    Destroy(GetSceneObject());
    return false;
  }
  for (const auto& part : InitializeObjects) {
    if (!part) continue;
    if (part.Get() == this) {
      // A part list naming the root would bind it again and again.
      Engine::Log::Error("[{}] PlayerController lists itself among its parts; entry skipped", GetSceneObject().Name);
      continue;
    }
    // A virtual call, so a part with its own Initialize runs that version.
    part->Initialize(vehicle);
  }
  return true;
}

}  // namespace Torvan
