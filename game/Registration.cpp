#include "Registration.h"

#include "Engine/Reflect/TypeRegistry.h"

namespace Torvan {

void RegisterGameTypes() {
  auto& registry = Engine::TypeRegistry::Instance();
  (void)registry;
}

}  // namespace Torvan
