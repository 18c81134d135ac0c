#pragma once
// SDL key codes to engine keys.

#include <SDL.h>

#include "Engine/Input/Keys.h"

namespace EngineBackends {

/// Letters, digits, period and comma by their label in the active layout; every other key, and
/// letters and digits whose label is not Latin, by its place. Keys the engine has no name for
/// give Key::None.
Engine::Key KeyFromSdl(const SDL_Keysym& key);

}  // namespace EngineBackends
