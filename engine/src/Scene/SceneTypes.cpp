/*
 * Registers the ScaleJiggle component under its name with the shared type registry.
 */
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/ScaleJiggle.h"

namespace Engine {

void RegisterSceneTypes() {
  auto& registry = TypeRegistry::Instance();
  registry.RegisterComponent<ScaleJiggle>("ScaleJiggle");
}

}  // namespace Engine
