/*
 * Keeps integer settings in memory and mirrors them to a JSON file. Construction loads the file;
 * each accepted change updates the map first and then rewrites the whole file, so a failed write
 * loses nothing for the running session. Load and Save share a flag which says that the file on
 * disk holds something the map does not, and that it must be moved aside before being replaced.
 */
#include "Engine/Core/Preferences.h"

#include <cstdlib>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"
#include "Engine/Data/Json.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// A variable set to an empty string counts as unset, so the next candidate is tried.
const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

Preferences::Preferences(fs::path file) : _file(std::move(file)) { Load(); }

fs::path Preferences::DefaultFile() {
  constexpr const char* Name = "preferences.json";
  if (const char* dir = Env("TORVAN_CONFIG_DIR")) return fs::path(dir) / Name;
  // A relative value is passed over: with "cfg" here and HOME=/home/a the result is
  // /home/a/.config/torvan/preferences.json.
  if (const char* xdg = Env("XDG_CONFIG_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "torvan" / Name;
  }
  if (const char* home = Env("HOME")) return fs::path(home) / ".config" / "torvan" / Name;
  return fs::path("torvan-config") / Name;
}

void Preferences::Load() {
  std::error_code ec;
  const bool exists = fs::exists(_file, ec);
  if (ec) {
    Log::Error("preferences: cannot check '{}': {}; using defaults", _file.string(), ec.message());
    return;
  }
  if (!exists) return;

  nlohmann::json root;
  std::string why;
  if (!ReadJsonFile(_file, root, why, _file.string())) {
    Log::Error("preferences: '{}' cannot be used: {}; using defaults", _file.string(), why);
    _keepAside = true;
    return;
  }
  for (const auto& [key, value] : root.items()) {
    // Unsigned values are compared as unsigned, since one above the int64 range would turn
    // negative in a signed read and could pass. 3000000000, 2.0 and true are all refused.
    const bool fits = value.is_number_integer() &&
                      (value.is_number_unsigned()
                           ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                           : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                 value.get<std::int64_t>() <= std::numeric_limits<int>::max());
    if (!fits) {
      // The next save would drop it for good, so the file as the player left it is kept aside.
      Log::Error("preferences: '{}' in '{}' is not an integer in int range; skipped", key, _file.string());
      _keepAside = true;
      continue;
    }
    _values[key] = static_cast<int>(value.get<std::int64_t>());
  }
}

void Preferences::Save() {
  std::error_code ec;
  if (const fs::path folder = _file.parent_path(); !folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) {
      Log::Error("preferences: cannot create folder '{}': {}; change kept in memory only", folder.string(),
                 ec.message());
      return;
    }
  }
  std::string why;
  // Must happen before the write, whose rename would replace the old file.
  if (_keepAside) {
    fs::path aside;
    if (!SetFileAside(_file, aside, why)) {
      Log::Error("preferences: cannot move unreadable '{}' aside: {}; change kept in memory only", _file.string(), why);
      return;
    }
    if (!aside.empty()) Log::Info("preferences: the unreadable '{}' is kept as '{}'", _file.string(), aside.string());
    // Cleared only once the move succeeded; after a failure the next save tries again.
    _keepAside = false;
  }

  nlohmann::json root = nlohmann::json::object();
  for (const auto& [key, value] : _values) root[key] = value;
  // With the default handler, dump throws on a key that is not valid UTF-8; here the bad bytes are
  // substituted.
  const std::string text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (!WriteFileAtomically(_file, text, why)) Log::Error("preferences: {}; change kept in memory only", why);
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
  const auto it = _values.find(key);
  return it != _values.end() ? it->second : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
  if (key.empty()) {
    Log::Error("preferences: empty key ignored");
    return;
  }
  const auto it = _values.find(key);
  if (it != _values.end()) {
    it->second = value;
  } else {
    _values.emplace(std::string(key), value);
  }
  Save();
}

bool Preferences::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void Preferences::DeleteKey(std::string_view key) {
  const auto it = _values.find(key);
  // An entry that Load skipped is not in the map, yet it is still in the file. Deleting it
  // therefore has to save even though nothing is found; otherwise an absent key costs no write.
  if (it == _values.end() && !_keepAside) return;
  if (it != _values.end()) _values.erase(it);
  Save();
}

}  // namespace Engine
