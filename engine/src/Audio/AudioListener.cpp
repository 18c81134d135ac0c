/*
 * Ties a listener's enabled time to its place in the runtime's AudioWorld, which takes its pose
 * from there.
 */
#include "Engine/Audio/AudioListener.h"

#include "Engine/Audio/AudioWorld.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

void AudioListener::OnEnable() { GetScene().GetRuntime().Audio().AddListener(*this); }

void AudioListener::OnDisable() { GetScene().GetRuntime().Audio().RemoveListener(*this); }

}  // namespace Engine
