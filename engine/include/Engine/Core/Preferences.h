#pragma once
// Small integer settings (volume, last car, control scheme) kept in a JSON file in the user's
// config folder; written on every change so a crash never loses one.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Engine {

class Preferences {
 public:
  /// Loads `file` now (regular files only). A missing file means no keys. An unreadable or corrupt
  /// file logs one error naming it and gives no keys; it stays untouched until the first
  /// SetInt/DeleteKey, which moves it aside (SetFileAside: "<file>.corrupt", then ".corrupt.2" ...,
  /// never replacing an older copy) before writing a fresh file. Entries that are not integers in
  /// int range are skipped with one error naming the key, and the file is kept aside the same way.
  explicit Preferences(std::filesystem::path file);

  /// $TORVAN_CONFIG_DIR/preferences.json if set, else $XDG_CONFIG_HOME/torvan/preferences.json
  /// (only when absolute), else $HOME/.config/torvan/preferences.json, else
  /// ./torvan-config/preferences.json. Empty variables count as unset.
  static std::filesystem::path DefaultFile();

  /// Stored value, or `defaultValue` when the key is absent.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// Stores the value and rewrites the file atomically (temp file in the same folder, then
  /// renamed over), creating folders as needed. A failed write logs one error; the value is still
  /// kept in memory. An empty key logs an error and is ignored.
  void SetInt(std::string_view key, int value);
  /// True when the key is stored.
  bool HasKey(std::string_view key) const;
  /// Removes the key and rewrites the file; an absent key is a no-op unless a corrupt file is
  /// waiting to be moved aside.
  void DeleteKey(std::string_view key);
  /// The file this instance reads and writes.
  const std::filesystem::path& File() const { return _file; }

 private:
  void Load();
  void Save();

  std::filesystem::path _file;
  std::map<std::string, int, std::less<>> _values;
  bool _keepAside = false;  // existing file could not be used whole; move it away before the first write
};

}  // namespace Engine
