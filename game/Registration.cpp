#include "Registration.h"

#include "Engine/EngineTypes.h"
#include "Engine/Reflect/TypeRegistry.h"

namespace Torvan {

void RegisterGameTypes() {
  Engine::RegisterEngineTypes();
  auto& registry = Engine::TypeRegistry::Instance();
  (void)registry;
}

}  // namespace Torvan
