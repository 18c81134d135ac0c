#pragma once
// The keys in force for the game's named inputs, as a player reads them on screen.

#include <string>
#include <string_view>

namespace Engine {
class ActiveBindings;
}

namespace Torvan {

/// The keys bound to `input` (for an axis with `negative`, the keys that push it to -1), in
/// binding order joined by " or ", arrows shortened ("UpArrow" -> "Up"): "Up or W". "none" for
/// an input without keys, "?" for one that is not defined.
std::string KeysOf(const Engine::ActiveBindings& bindings, std::string_view input, bool negative = false);

/// `format` with every "{Input}" replaced by KeysOf(input) and every "{-Input}" by its negative
/// keys. A name that is no input is left in its braces and reported in `unknown` (the first one).
std::string WithKeys(const Engine::ActiveBindings& bindings, std::string_view format, std::string& unknown);

}  // namespace Torvan
