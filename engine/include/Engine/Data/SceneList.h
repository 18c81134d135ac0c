#pragma once
// The ordered list of scenes a build can load, from "scenes.json" in the content root.

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AssetStore;

/// `{"scenes": ["scenes/menu", "scenes/free-drive"]}`: asset names in build order. A scene's
/// name is the last segment of its asset name.
class SceneList {
 public:
  struct Entry {
    std::string Name;
    std::string Asset;
  };
  /// Replaces the list from the store's "scenes" document; a missing or bad list is one error line,
  /// and so is each scene listed a second time under the same name (kept, so indices stay).
  bool Load(const AssetStore& assets);
  int IndexOf(std::string_view name) const;  ///< -1 when absent
  const Entry* At(int index) const;          ///< nullptr when out of range
  const std::vector<Entry>& Entries() const { return _Entries; }

 private:
  std::vector<Entry> _Entries;
};

}  // namespace Engine
