#pragma once
// The player's window and volume choices, kept across sessions in "window.json" beside the
// preferences file.

#include <filesystem>
#include <map>
#include <string>

namespace EngineBackends {

struct WindowSettings {
  static constexpr int MinSize = 320;    ///< px, smallest window side kept
  static constexpr int MaxSize = 16384;  ///< px, largest window side kept

  int Width = 1280;          ///< px, client width of the window when not fullscreen, MinSize..MaxSize
  int Height = 720;          ///< px, client height of the window when not fullscreen, MinSize..MaxSize
  bool Fullscreen = false;   ///< fills the desktop
  float MasterVolume = 1;    ///< 0 silent .. 1 full

  /// Keys of the file that this build does not use, each as its JSON text; Save writes them back.
  std::map<std::string, std::string> OtherKeys;
  /// The file read could not be used as it stood; Save first moves it aside (Engine::SetFileAside).
  bool SetAsideOnSave = false;

  /// "window.json" in the folder of `preferencesFile`.
  static std::filesystem::path FileBeside(const std::filesystem::path& preferencesFile);

  /// Reads `file` (a regular file; comments allowed). A missing file gives the defaults silently;
  /// an unreadable or malformed one gives the defaults with one error line naming it; values out
  /// of range or of the wrong type are replaced by their defaults or clamped, with one error line.
  /// Either way the file is set aside at the next Save, so nothing the player wrote is lost.
  static WindowSettings Load(const std::filesystem::path& file);
  /// Writes `file` atomically (a temp file in the same folder renamed over it), creating the
  /// folder, after moving an unusable file aside. False with one error line when it cannot be
  /// written; the old file then stays.
  bool Save(const std::filesystem::path& file);

  /// The player's choices only: where they came from does not make two settings differ.
  friend bool operator==(const WindowSettings& a, const WindowSettings& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Fullscreen == b.Fullscreen && a.MasterVolume == b.MasterVolume;
  }
};

}  // namespace EngineBackends
