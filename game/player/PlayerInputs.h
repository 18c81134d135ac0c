#pragma once
// The fourteen named inputs a player drives with, and their default keys and pad controls.

namespace Torvan {

/// Defines them in the engine's input bindings; called once at start-up with the game's types.
void DefinePlayerInputs();

}  // namespace Torvan
