#pragma once
// The bindings the game plays with: the shipped bindings (content/input/bindings.json) with the
// player's own bindings file laid over them input by input. The player's file has the shipped
// file's form, with only the inputs the player changed:
//
//   {"type": "InputBindings", "Inputs": [{"Name": "Boost", "Keys": ["K"], "Controls": ["B"]}]}
//
// An input the player's file names replaces that input's shipped entry whole; every other input
// keeps its shipped binding, and the device tuning ("Keyboard", "Controllers") is the shipped
// file's alone. The shipped file is never written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Input/InputBindings.h"

namespace Engine {

class ActiveBindings {
 public:
  /// The built-in bindings of every input, with no player's file.
  ActiveBindings();
  ActiveBindings(const ActiveBindings&) = delete;
  ActiveBindings& operator=(const ActiveBindings&) = delete;

  /// "bindings.json" beside `preferencesFile`, in the user's config folder.
  static std::filesystem::path FileBeside(const std::filesystem::path& preferencesFile);

  /// Takes the tuning and the binding in force of every input from `shipped`, then reads the
  /// player's `userFile`. A missing file means no changes. An unreadable or malformed file is
  /// one error line and the shipped bindings apply; it stays as it is until Save moves it aside
  /// ("<file>.corrupt"). An entry with a problem, and a field other than "type" and "Inputs",
  /// is one error line each; that input keeps its shipped binding.
  void Load(const InputBindings& shipped, std::filesystem::path userFile);

  /// The shipped bindings with the player's laid over them: what devices and timelines apply.
  /// The reference stays valid and follows every change from the next frame's poll on.
  const InputBindings& Current() const { return _Current; }
  /// The binding in force for the named input; nullptr for an input that is not defined.
  const InputBinding* Find(std::string_view name) const;
  /// The shipped binding of the named input; nullptr for an input that is not defined.
  const InputBinding* Shipped(std::string_view name) const;
  /// True when the player's bindings replace the named input's shipped entry.
  bool IsChanged(std::string_view name) const;

  /// Replaces the named input's keys (for an axis, the keys that push it to +1), negative keys
  /// (axes only) or controller controls, keeping the rest of its binding. An unknown input, key
  /// or control, or negative keys on a button, is one error line and false, with nothing changed.
  /// Changes live in memory until Save.
  bool SetKeys(std::string_view name, std::vector<std::string> keys);
  bool SetNegativeKeys(std::string_view name, std::vector<std::string> keys);
  bool SetControls(std::string_view name, std::vector<std::string> controls);
  /// Gives the named input its shipped binding again; unknown names are ignored.
  void Reset(std::string_view name);
  /// Gives every input its shipped binding again.
  void ResetAll();

  /// Writes the player's changes to the user file (a temporary file renamed over it, so a crash
  /// leaves the old file or the new one, never half of one). False with one error line when it
  /// cannot be written; the bindings in memory stay as they are.
  bool Save();
  /// The player's bindings file; empty when none was given (Save then fails with one line).
  const std::filesystem::path& UserFile() const { return _UserFile; }
  /// Counts changes to Current(), so a screen that shows bindings knows when to refresh.
  std::uint64_t Revision() const { return _Revision; }

 private:
  int IndexOf(std::string_view name) const;
  bool SetPart(std::string_view name, std::vector<std::string> InputBinding::*part, std::vector<std::string> values);
  void ReadUserFile();
  void Rebuild();

  KeyboardTuning _Keyboard;
  std::vector<ControllerTuning> _Controllers;
  std::vector<InputBinding> _Shipped;               // InputNames order
  std::vector<std::optional<InputBinding>> _User;   // InputNames order; empty: the shipped one
  InputBindings _Current;
  std::filesystem::path _UserFile;
  bool _KeepAside = false;  // the user file could not be used; move it away before writing
  std::uint64_t _Revision = 0;
};

}  // namespace Engine
