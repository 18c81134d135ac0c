/*
 * Turns the bindings in force into text for the screen. WithKeys walks a format string from brace
 * to brace and asks KeysOf for the keys of each name; it looks the name up first, so KeysOf's "?"
 * never ends up in its result.
 */
#include "player/KeyNames.h"

#include <vector>

#include "Engine/Input/ActiveBindings.h"
#include "Engine/Input/InputBindings.h"

namespace Torvan {

std::string KeysOf(const Engine::ActiveBindings& bindings, std::string_view input, bool negative) {
  const Engine::InputBinding* binding = bindings.Find(input);
  if (!binding) return "?";
  const std::vector<std::string>& keys = negative ? binding->NegativeKeys : binding->Keys;
  if (keys.empty()) return "none";
  constexpr std::string_view Arrow = "Arrow";
  std::string text;
  for (const std::string& key : keys) {
    if (!text.empty()) text += " or ";
    // The strict size test keeps a key called just "Arrow" whole instead of cutting it to nothing;
    // "LeftArrow" loses five characters and becomes "Left".
    const bool arrow = key.size() > Arrow.size() && std::string_view(key).ends_with(Arrow);
    text += arrow ? key.substr(0, key.size() - Arrow.size()) : key;
  }
  return text;
}

std::string WithKeys(const Engine::ActiveBindings& bindings, std::string_view format, std::string& unknown) {
  std::string text;
  std::size_t at = 0;
  while (at < format.size()) {
    const std::size_t open = format.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : format.find('}', open);
    // A "{" with no "}" after it ends the walk, and the rest is copied as written.
    if (close == std::string_view::npos) break;
    text += format.substr(at, open - at);
    std::string_view name = format.substr(open + 1, close - open - 1);
    const bool negative = name.starts_with('-');
    if (negative) name.remove_prefix(1);
    if (bindings.Find(name)) {
      text += KeysOf(bindings, name, negative);
    } else {
      text += format.substr(open, close - open + 1);
      if (unknown.empty()) unknown = std::string(name);
    }
    at = close + 1;
  }
  text += format.substr(std::min(at, format.size()));
  return text;
}

}  // namespace Torvan
