/*
 * Registers the audio clip as an asset type and the source and listener as component types, each
 * under a string name.
 */
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Reflect/TypeRegistry.h"

namespace Engine {

void RegisterAudioTypes() {
  auto& registry = TypeRegistry::Instance();
  registry.RegisterAsset<AudioClip>("AudioClip");
  registry.RegisterComponent<AudioSource>("AudioSource");
  registry.RegisterComponent<AudioListener>("AudioListener");
}

}  // namespace Engine
