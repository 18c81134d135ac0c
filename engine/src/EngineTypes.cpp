#include "Engine/EngineTypes.h"

namespace Engine {

void RegisterRenderTypes();
void RegisterPhysicsTypes();
void RegisterUiTypes();
void RegisterAudioTypes();
void RegisterInputTypes();

void RegisterEngineTypes() {
  RegisterRenderTypes();
  RegisterPhysicsTypes();
  RegisterUiTypes();
  RegisterAudioTypes();
  RegisterInputTypes();
}

}  // namespace Engine
