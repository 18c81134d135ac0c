#include "Engine/EngineTypes.h"

namespace Engine {

void RegisterRenderTypes();
void RegisterPhysicsTypes();
void RegisterInputTypes();

void RegisterEngineTypes() {
  RegisterRenderTypes();
  RegisterPhysicsTypes();
  RegisterInputTypes();
}

}  // namespace Engine
