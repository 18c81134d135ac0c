/*
 * Turns the "scenes" document into an ordered list that callers query by build index or by short
 * name. Load fills _Entries in file order, so a position in it is the build index; IndexOf maps a
 * name to such a position and At maps a position to its entry. An entry that isn't a non-empty
 * string is logged and takes no index, so the ones after it move up by one.
 */
#include "Engine/Data/SceneList.h"

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Data/AssetStore.h"

namespace Engine {

bool SceneList::Load(const AssetStore& assets) {
  // Cleared before reading, so a failed load leaves an empty list rather than the previous scenes.
  _Entries.clear();
  nlohmann::json document;
  std::string file;
  if (!assets.ReadDocument("scenes", document, file)) return false;
  const auto scenes = document.find("scenes");
  if (scenes == document.end() || !scenes->is_array()) {
    Log::Error("{}: expected \"scenes\": [asset names]", file);
    return false;
  }
  for (std::size_t i = 0; i < scenes->size(); ++i) {
    const auto& item = (*scenes)[i];
    if (!item.is_string() || item.get<std::string>().empty()) {
      Log::Error("{}: scenes[{}]: expected an asset name", file, i);
      continue;
    }
    const std::string asset = item.get<std::string>();
    const std::size_t slash = asset.rfind('/');
    // "levels/intro" gets the name "intro"; an asset without a slash is its own name.
    const std::string name = slash == std::string::npos ? asset : asset.substr(slash + 1);
    // Kept, so later build indices stay as written; loading by name finds only the first.
    if (const int first = IndexOf(name); first >= 0) {
      Log::Error("{}: scenes[{}]: \"{}\" is listed twice (first at scenes[{}] as \"{}\"); by name only the first loads",
                 file, i, name, first, _Entries[static_cast<std::size_t>(first)].Asset);
    }
    _Entries.push_back({name, asset});
  }
  return true;
}

int SceneList::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < _Entries.size(); ++i) {
    if (_Entries[i].Name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer refers into _Entries, so the next Load invalidates it.
const SceneList::Entry* SceneList::At(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < _Entries.size() ? &_Entries[static_cast<std::size_t>(index)]
                                                                          : nullptr;
}

}  // namespace Engine
