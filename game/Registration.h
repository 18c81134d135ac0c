#pragma once
// Makes the game's component and asset types known to data files.

namespace Torvan {

/// Registers every game type with the engine's type registry; safe to call more than once.
void RegisterGameTypes();

}  // namespace Torvan
