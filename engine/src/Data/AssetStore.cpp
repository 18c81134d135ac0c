/*
 * Turns JSON files under one content root into named assets and keeps a single instance for each
 * name. Load answers from the assets already held, then from remembered failures, and only then
 * has LoadNow resolve the path, read the document and build the asset from its "type". Object
 * trees of templates live together in one private scene, while the Template entries only point
 * into it, so the two are released in step. An asset is registered before its contents are read,
 * which lets references back to it resolve.
 */
#include "Engine/Data/AssetStore.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Data/Json.h"
#include "Engine/Data/ObjectIO.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

namespace fs = std::filesystem;
using nlohmann::json;

AssetStore::AssetStore(Runtime& runtime, fs::path root)
    : _Runtime(runtime), _Root(std::move(root)), _Templates(std::make_unique<Scene>(runtime, false)) {}

AssetStore::~AssetStore() {
  // Template trees go first: their components may hold handles to other assets.
  _Templates.reset();
  _Assets.clear();
}

bool AssetStore::ResolvePath(std::string_view name, fs::path& file, std::string& error) const {
  // Checked on the bare name, because the added suffix would turn an empty one into the acceptable
  // file name ".json".
  if (name.empty()) {
    error = "empty asset name";
    return false;
  }
  if (ResolveFile(std::string(name) + ".json", file, error)) return true;
  error = fmt::format("asset path \"{}\" leaves the content root", name);
  return false;
}

// On success `file` holds the canonical path; on failure it may already have been overwritten, so
// use it only after true.
bool AssetStore::ResolveFile(std::string_view relativeName, fs::path& file, std::string& error) const {
  const std::string text(relativeName);
  const fs::path relative(text);
  // Backslash and colon mean a separator and a drive on Windows but are plain characters
  // elsewhere; refusing them gives a name the same meaning on each platform.
  bool escapes = text.empty() || relative.is_absolute() || text.find('\\') != std::string::npos ||
                 text.find(':') != std::string::npos;
  // Refused even where the path would end up inside the root, as in "a/../b".
  for (const auto& part : relative) escapes = escapes || part == "..";
  if (!escapes) {
    // Canonical forms follow every link, the file's own included: what is opened is what is checked.
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(_Root, ec);
    const fs::path candidate = fs::weakly_canonical(_Root / relative, ec);
    // Compares whole path components: with root /data/content, the path /data/content2/x differs
    // at the last root component, though a plain string prefix test would accept it.
    const auto [rootEnd, unused] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    escapes = ec || rootEnd != root.end();
    file = candidate;
  }
  if (escapes) {
    error = fmt::format("\"{}\" leaves the content root", text);
    return false;
  }
  return true;
}

// `extensions` must be lower case and include the dot, since only the file's own extension is
// lowered before comparing. `why` is a phrase meant to follow the file's name in the caller's
// message.
bool AssetStore::FindMediaFile(std::string_view relativeName, std::span<const std::string_view> extensions,
                               fs::path& file, std::string& why) const {
  if (!ResolveFile(relativeName, file, why)) {
    why = "leaves the content root";
    return false;
  }
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
    why = "is not a ";
    // Three entries .png, .jpg and .bmp read "is not a .png, .jpg or .bmp file".
    for (std::size_t i = 0; i < extensions.size(); ++i) {
      if (i > 0) why += i + 1 == extensions.size() ? " or " : ", ";
      why += extensions[i];
    }
    why += " file";
    return false;
  }
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    why = fmt::format("not found under {}", _Root.generic_string());
    return false;
  }
  return true;
}

bool AssetStore::ReadDocument(std::string_view name, json& document, std::string& fileForMessages) const {
  fs::path file;
  std::string error;
  // Filled in before anything can fail, so the caller can name the file in its own messages either
  // way.
  fileForMessages = (_Root / (std::string(name) + ".json")).generic_string();
  if (!ResolvePath(name, file, error)) {
    Log::Error("{}", error);
    return false;
  }
  if (!ReadJsonFile(file, document, error, fileForMessages)) {
    Log::Error("{}: {}", fileForMessages, error);
    return false;
  }
  return true;
}

// With `error` given, the reason goes there and the caller reports it; without it, the reason is
// logged here, once, as later calls find the name in _Failed.
Asset* AssetStore::Load(std::string_view name, std::string* error) {
  if (const std::size_t hash = name.find('#'); hash != std::string_view::npos) return LoadPart(name, hash, error);
  if (auto it = _Assets.find(name); it != _Assets.end()) return it->second.get();
  if (auto failed = _Failed.find(name); failed != _Failed.end()) {
    if (error) *error = failed->second;  // reported when it first failed
    return nullptr;
  }
  std::string reason;
  Asset* asset = LoadNow(std::string(name), reason);
  if (!asset) {
    _Failed.emplace(std::string(name), reason);
    if (error) {
      *error = reason;
    } else {
      Log::Error("{}", reason);
    }
  }
  return asset;
}

// Splits at the first '#': "a#b#c" asks asset "a" for part "b#c". The first half holds no '#', so
// the call back into Load goes no deeper. Passing `reason` keeps Load quiet, leaving one report
// for the whole request.
Asset* AssetStore::LoadPart(std::string_view name, std::size_t hash, std::string* error) {
  std::string reason;
  Asset* whole = Load(name.substr(0, hash), &reason);
  Asset* part = whole ? whole->FindPart(name.substr(hash + 1)) : nullptr;
  if (whole && !part) {
    reason = fmt::format("asset \"{}\" has no part \"{}\"", name.substr(0, hash), name.substr(hash + 1));
  }
  if (!part) {
    if (error) {
      *error = reason;
    } else {
      Log::Error("{}", reason);
    }
  }
  return part;
}

Asset* AssetStore::LoadNow(const std::string& name, std::string& error) {
  fs::path file;
  if (!ResolvePath(name, file, error)) return nullptr;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = fmt::format("asset \"{}\" not found under {}", name, _Root.generic_string());
    return nullptr;
  }
  json document;
  std::string where;
  if (!ReadDocument(name, document, where)) {
    error = fmt::format("asset \"{}\" could not be loaded", name);
    return nullptr;
  }
  const std::string typeName = DocumentType(document);
  if (typeName.empty()) {
    // DocumentType returns an empty string both for an absent key and for a value that is not a
    // string; this tells them apart.
    error = document.contains("type") ? fmt::format("{}: \"type\" must be a type name", where)
                                      : fmt::format("{}: missing \"type\"", where);
    return nullptr;
  }
  if (_Loading.count(name)) {
    error = fmt::format("{}: refers to itself while loading", where);
    return nullptr;
  }
  _Loading.insert(name);

  Asset* result = nullptr;
  if (typeName == "Template") {
    auto tpl = std::make_unique<Template>();
    tpl->Name = name;
    Template* raw = tpl.get();
    _Assets.emplace(name, std::move(tpl));  // before reading: the tree may refer back to it
    ObjectReader reader(*_Templates, *this, where);
    // Unknown keys are logged but do not stop the template from loading.
    for (const auto& [key, value] : document.items()) {
      if (key != "type" && key != "root") Log::Error("{}: /: unknown key \"{}\"", where, key);
    }
    if (const auto root = document.find("root"); root != document.end()) {
      raw->_Root = reader.ReadObject(*root);
    } else {
      Log::Error("{}: /: a template needs \"root\": {{ ... }}", where);
    }
    reader.Finish();
    if (raw->_Root) {
      result = raw;
    } else {
      // Takes back the early registration, so no treeless template can be found later. This
      // destroys the template, and `raw` must not be used afterwards.
      _Assets.erase(name);
      error = fmt::format("asset \"{}\" has no object tree", name);
    }
  } else {
    const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
    // The kind is checked too, because the registry also knows types that are not assets.
    if (!info || info->TypeKind != TypeInfo::Kind::Asset) {
      error = typeName == "Scene" ? fmt::format("{}: a scene is loaded through the scene list", where)
                                  : fmt::format("{}: unknown asset type \"{}\"", where, typeName);
    } else {
      auto asset = info->CreateAsset();
      asset->Name = name;
      Asset* raw = asset.get();
      // Registered before its fields are read, so a reference back to this name gets this
      // instance, whose OnLoaded has not run yet.
      _Assets.emplace(name, std::move(asset));
      ObjectReader reader(*_Templates, *this, where);
      reader.ReadAssetFields(*raw, document);
      reader.Finish();
      // Comes after Finish, so the asset sees its fields as the reader left them.
      raw->OnLoaded();
      result = raw;
    }
  }
  _Loading.erase(name);
  return result;
}

Asset* AssetStore::Find(std::string_view name) const {
  auto it = _Assets.find(name);
  return it == _Assets.end() ? nullptr : it->second.get();
}

// The store owns the asset and the returned pointer only borrows it. A name already taken keeps
// its present asset. An earlier failed Load of the name does no harm, as Load looks in _Assets
// first.
Asset* AssetStore::Add(std::string name, std::unique_ptr<Asset> asset) {
  if (!asset) return nullptr;
  if (_Assets.count(name)) {
    Log::Error("asset \"{}\" already exists; the new one is dropped", name);
    return nullptr;
  }
  asset->Name = name;
  Asset* raw = asset.get();
  _Assets.emplace(std::move(name), std::move(asset));
  return raw;
}

void AssetStore::Unload(std::string_view name) {
  auto it = _Assets.find(name);
  if (it == _Assets.end()) return;
  // The tree belongs to the template scene, so erasing the entry alone would leave it there; it is
  // destroyed while the entry can still name its root.
  if (auto* tpl = dynamic_cast<Template*>(it->second.get()); tpl && tpl->Root()) {
    _Templates->DestroyImmediate(*tpl->Root());
  }
  _Assets.erase(it);
  _Failed.erase(std::string(name));
}

void AssetStore::UnloadAll() {
  // Replacing the scene drops all template trees before the assets their components may refer to,
  // the same order as in the destructor.
  _Templates = std::make_unique<Scene>(_Runtime, false);
  _Assets.clear();
  _Failed.clear();
}

// Gives names in the form Load takes: "ui/button.json" under the root becomes "ui/button".
// Documents are not opened, so scenes and broken files are listed as well.
std::vector<std::string> AssetStore::AllNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(_Root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    fs::path relative = fs::relative(it->path(), _Root, ec);
    relative.replace_extension();
    names.push_back(relative.generic_string());
  }
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace Engine
