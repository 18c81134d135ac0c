/*
 * Registers the engine's types, one function per area with scene types first; a new area needs
 * both a declaration and a call.
 */
#include "Engine/EngineTypes.h"

namespace Engine {

void RegisterSceneTypes();
void RegisterRenderTypes();
void RegisterPhysicsTypes();
void RegisterUiTypes();
void RegisterAudioTypes();
void RegisterInputTypes();
void RegisterPlatformTypes();

void RegisterEngineTypes() {
  RegisterSceneTypes();
  RegisterRenderTypes();
  RegisterPhysicsTypes();
  RegisterUiTypes();
  RegisterAudioTypes();
  RegisterInputTypes();
  RegisterPlatformTypes();
}

}  // namespace Engine
