#pragma once
// Makes the player and game-flow components known to data files.

namespace Torvan {

/// Registers GameController, PlayerController, UserInput, Menu, QualitySwitch,
/// TargetFrameSwitch, FPSCounter, the display's parts and the key help; safe to call more than once.
void RegisterPlayerTypes();

}  // namespace Torvan
