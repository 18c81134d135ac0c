#include "Engine/Core/Preferences.h"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// nlohmann prefixes messages with "[json.exception.parse_error.101] "; players don't need that.
std::string ParseReason(const std::string& what) {
  const auto end = what.find("] ");
  return what.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? what.substr(end + 2) : what;
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

}  // namespace

Preferences::Preferences(fs::path file) : _file(std::move(file)) { Load(); }

fs::path Preferences::DefaultFile() {
  constexpr const char* Name = "preferences.json";
  if (const char* dir = Env("TORVAN_CONFIG_DIR")) return fs::path(dir) / Name;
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

  std::stringstream text;
  if (!fs::is_directory(_file, ec)) {
    std::ifstream in(_file, std::ios::binary);
    if (in) text << in.rdbuf();
    if (!in) ec = std::make_error_code(std::errc::io_error);
  } else {
    ec = std::make_error_code(std::errc::is_a_directory);
  }
  if (ec) {
    Log::Error("preferences: cannot read '{}': {}; using defaults", _file.string(), ec.message());
    _keepAside = true;
    return;
  }

  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    Log::Error("preferences: '{}' is corrupt ({}); using defaults", _file.string(), ParseReason(e.what()));
    _keepAside = true;
    return;
  }
  if (!root.is_object()) {
    Log::Error("preferences: '{}' is corrupt (expected a JSON object, got {}); using defaults", _file.string(),
               root.type_name());
    _keepAside = true;
    return;
  }
  for (const auto& [key, value] : root.items()) {
    const bool fits = value.is_number_integer() &&
                      (value.is_number_unsigned()
                           ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                           : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                 value.get<std::int64_t>() <= std::numeric_limits<int>::max());
    if (!fits) {
      Log::Error("preferences: '{}' in '{}' is not an integer in int range; skipped", key, _file.string());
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
  if (_keepAside) {
    const fs::path aside = WithSuffix(_file, ".corrupt");
    std::error_code renameError;
    fs::rename(_file, aside, renameError);
    if (renameError && fs::exists(_file, ec)) {
      Log::Error("preferences: cannot move corrupt '{}' aside: {}; change kept in memory only", _file.string(),
                 renameError.message());
      return;
    }
    _keepAside = false;
  }

  nlohmann::json root = nlohmann::json::object();
  for (const auto& [key, value] : _values) root[key] = value;
  const std::string text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  std::string why;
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
  if (it == _values.end() && !_keepAside) return;
  if (it != _values.end()) _values.erase(it);
  Save();
}

}  // namespace Engine
