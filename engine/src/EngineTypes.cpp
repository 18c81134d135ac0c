#include "Engine/EngineTypes.h"

namespace Engine {

void RegisterRenderTypes();
void RegisterPhysicsTypes();

void RegisterEngineTypes() {
  RegisterRenderTypes();
  RegisterPhysicsTypes();
}

}  // namespace Engine
