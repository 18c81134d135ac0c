#pragma once
// The player's window and volume choices, kept across sessions in "window.json" beside the
// preferences file.

#include <filesystem>

namespace EngineBackends {

struct WindowSettings {
  static constexpr int MinSize = 320;    ///< px, smallest window side kept
  static constexpr int MaxSize = 16384;  ///< px, largest window side kept

  int Width = 1280;          ///< px, client width of the window when not fullscreen, MinSize..MaxSize
  int Height = 720;          ///< px, client height of the window when not fullscreen, MinSize..MaxSize
  bool Fullscreen = false;   ///< fills the desktop
  float MasterVolume = 1;    ///< 0 silent .. 1 full

  /// "window.json" in the folder of `preferencesFile`.
  static std::filesystem::path FileBeside(const std::filesystem::path& preferencesFile);

  /// Reads `file`. A missing file gives the defaults silently; an unreadable or malformed one
  /// gives the defaults with one error line naming it; values out of range or of the wrong
  /// type are replaced by their defaults or clamped, with one error line.
  static WindowSettings Load(const std::filesystem::path& file);
  /// Writes `file` atomically (a temp file in the same folder renamed over it), creating the
  /// folder. False with one error line when it cannot be written; the old file then stays.
  bool Save(const std::filesystem::path& file) const;

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

}  // namespace EngineBackends
