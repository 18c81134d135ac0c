/*
 * Enters the camera's components in the engine's type registry, pairing each class with the name
 * string it is registered under.
 */
#include "camera/CameraTypes.h"

#include "Engine/Reflect/TypeRegistry.h"
#include "camera/CameraController.h"
#include "camera/LookAtTransform.h"

namespace Torvan {

void RegisterCameraTypes() {
  auto& registry = Engine::TypeRegistry::Instance();
  registry.RegisterComponent<CameraController>("CameraController");
  registry.RegisterComponent<LookAtTransform>("LookAtTransform");
}

}  // namespace Torvan
