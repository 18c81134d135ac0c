#pragma once
// Assets loadable by name from the content folder.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Data/Asset.h"

namespace Engine {

class Runtime;
class Scene;

/// Loads each asset once and owns it; assets reference each other by name. An asset's name is
/// its path below the content root without ".json" ("Settings", "templates/cars/hatchback").
/// Files are JSON with comments; their "type" names the asset type, "Template" or "Scene".
class AssetStore {
 public:
  AssetStore(Runtime& runtime, std::filesystem::path root);
  ~AssetStore();

  const std::filesystem::path& Root() const { return _Root; }
  /// The asset under `name`, loading it on first use; nullptr with one error line when the file
  /// is missing, malformed, outside the content root or not an asset. "<asset>#<key>" names a
  /// part of an asset (Asset::FindPart): the asset loads, then the part is looked up. With `error` given, the
  /// caller reports that line itself (with its own context); errors inside the file are always logged.
  Asset* Load(std::string_view name, std::string* error = nullptr);
  template <class T>
  T* Load(std::string_view name);
  /// Only what is already loaded.
  Asset* Find(std::string_view name) const;
  /// Registers an asset made in code (generated meshes, clips). Replaces nothing: a name
  /// already taken is an error line and the asset is dropped.
  Asset* Add(std::string name, std::unique_ptr<Asset> asset);
  /// Drops one asset (handles to it read absent) or all of them.
  void Unload(std::string_view name);
  void UnloadAll();

  /// Maps a name to its file, refusing absolute paths and names that leave the root.
  bool ResolvePath(std::string_view name, std::filesystem::path& file, std::string& error) const;
  /// Maps a file name below the root ("audio/horn.wav") to its canonical path, refusing absolute
  /// paths, "..", and a file that, followed through links, lies outside the root.
  bool ResolveFile(std::string_view relativeName, std::filesystem::path& file, std::string& error) const;
  /// Finds a media file an asset reads ("audio/horn.wav"): inside the root once links are
  /// followed, ending in one of `extensions` (lower case, dot included) and a regular file. False
  /// with `why` worded to follow the file's name ("leaves the content root", "is not a .wav or
  /// .ogg file", "not found under <root>").
  bool FindMediaFile(std::string_view relativeName, std::span<const std::string_view> extensions,
                     std::filesystem::path& file, std::string& why) const;
  /// Reads and parses a content file (regular files only, comments allowed); one error line
  /// naming the file on failure, and one per key given twice in an object.
  bool ReadDocument(std::string_view name, nlohmann::json& document, std::string& fileForMessages) const;
  /// Every asset name under the root, sorted.
  std::vector<std::string> AllNames() const;

  /// Where template trees live.
  Scene& TemplateScene() { return *_Templates; }

 private:
  Asset* LoadNow(const std::string& name, std::string& error);
  Asset* LoadPart(std::string_view name, std::size_t hash, std::string* error);

  Runtime& _Runtime;
  std::filesystem::path _Root;
  std::unique_ptr<Scene> _Templates;
  std::map<std::string, std::unique_ptr<Asset>, std::less<>> _Assets;
  std::map<std::string, std::string, std::less<>> _Failed;  // name -> reason; not retried
  std::set<std::string, std::less<>> _Loading;  // breaks reference cycles
};

template <class T>
T* AssetStore::Load(std::string_view name) {
  Asset* asset = Load(name);
  if (!asset) return nullptr;
  T* typed = dynamic_cast<T*>(asset);
  if (!typed) Log::Error("asset \"{}\" is not of the expected type", name);
  return typed;
}

}  // namespace Engine
