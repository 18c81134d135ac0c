#pragma once
// Which pad controls belong to a row of the controls screen, and what a caught control makes of
// them. A stick axis reads both ways, so it serves both directions of an axis; a trigger or
// button reads one way (its sign), so it serves the direction it pushes.

#include <string>
#include <vector>

#include "Engine/Input/Controller.h"
#include "Engine/Input/InputBindings.h"

namespace Torvan {

/// The controls of `binding` that act in a row's direction: all of them for a button input,
/// for an axis the sticks and the one-way controls that push it towards -1 (`negative`) or +1.
std::vector<std::string> RowControls(const Engine::InputBinding& binding, bool negative);

/// `binding`'s controls once `caught` (read as pushing the row's way) is the row's control: a
/// button input has only it; an axis keeps the one-way controls of its other direction.
std::vector<std::string> ControlsWith(const Engine::InputBinding& binding, bool negative, Engine::ControlRef caught);

}  // namespace Torvan
