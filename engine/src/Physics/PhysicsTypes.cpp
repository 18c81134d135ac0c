#include "Engine/Reflect/TypeRegistry.h"

namespace Engine {

void RegisterPhysicsTypes() {
  auto& registry = TypeRegistry::Instance();
  (void)registry;
}

}  // namespace Engine
