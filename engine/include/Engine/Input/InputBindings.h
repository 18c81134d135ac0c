#pragma once
// Which keys and controller controls drive each named input, and how controller sticks are
// tuned. Loaded from content/input/bindings.json (asset "input/bindings"):
//
//   {
//     "type": "InputBindings",
//     "Keyboard": {"Sensitivity": 1},
//     "Controllers": [                                  // first match wins; "" matches any pad
//       {"Match": "PS4", "DeadZone": 0.1, "Sensitivity": 1},
//       {"Match": "", "DeadZone": 0.15, "Sensitivity": 1}
//     ],
//     "Inputs": [                                       // each entry replaces that input's defaults
//       {"Name": "Vertical", "Keys": ["UpArrow", "W"], "NegativeKeys": ["DownArrow", "S"],
//        "Controls": ["RightTrigger", "-LeftTrigger"]},
//       {"Name": "HandBrake", "Keys": ["Space"], "Controls": ["A"]}
//     ]
//   }
//
// Inputs the file leaves out keep their defaults (DefaultBindings). An entry with an unknown
// input name, key or control is one error line naming the file and the entry, and that input
// keeps its defaults; the rest of the file still applies.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Data/Asset.h"
#include "Engine/Input/Controller.h"
#include "Engine/Input/Keys.h"

namespace Engine {

class Input;

/// The bindings of one named input, as authored.
struct InputBinding {
  std::string Name;                       ///< one of InputBindings::InputNames()
  std::vector<std::string> Keys;          ///< key names (KeyName); for an axis, the keys that push it to +1
  std::vector<std::string> NegativeKeys;  ///< axes only: the keys that push it to -1
  /// Controller controls (ParseControl): for an axis their values add up, clamped to -1..1;
  /// for a button any control at 0.5 or more holds it ("-LeftY": the left stick pushed up).
  std::vector<std::string> Controls;

  void Reflect(FieldVisitor& v);
};

struct KeyboardTuning {
  float Sensitivity = 1;  ///< scale of a key-driven axis, (0, 10]; the result is clamped to -1..1

  void Reflect(FieldVisitor& v);
};

/// Analog tuning for the controllers it matches.
struct ControllerTuning {
  /// Matches a controller whose name contains this text (any case) or whose GUID equals it;
  /// "" matches every controller.
  std::string Match;
  /// Part of a stick's or trigger's travel that reads 0, [0, 0.95]; the rest is rescaled to the full range.
  float DeadZone = 0.15f;
  float Sensitivity = 1;  ///< scale after the dead zone, (0, 10]; the result is clamped to the control's range

  void Reflect(FieldVisitor& v);
};

/// A named input the game reads: its built-in bindings and whether it is an axis.
struct InputDefinition {
  InputBinding Default;
  bool IsAxis = false;
};

class InputBindings final : public Asset {
 public:
  // ---- authored ----
  KeyboardTuning Keyboard;
  /// Per-device tuning, first match wins; a controller that matches none gets the built-in
  /// ControllerTuning defaults.
  std::vector<ControllerTuning> Controllers;
  std::vector<InputBinding> Inputs;  ///< overrides of the defaults, one entry per input

  /// Starts with the default bindings resolved.
  InputBindings();

  /// Sets the named inputs (the game does it once at start-up, before bindings load); a file
  /// entry naming anything else is an unknown input.
  static void DefineInputs(std::vector<InputDefinition> inputs);
  /// The defined named inputs, in definition order.
  static const std::vector<std::string>& InputNames();
  /// True for the named inputs that are axes.
  static bool IsAxis(std::string_view name);
  /// The built-in bindings of every named input, in InputNames order.
  static const std::vector<InputBinding>& DefaultBindings();

  /// Reads a bindings file outside the asset store. A missing or malformed file is one error
  /// line and false, with every input on its defaults. Problems inside a readable file are
  /// one error line each (see the file comment) and still return true.
  bool LoadFile(const std::filesystem::path& file);
  /// As LoadFile, from text; `source` names the file in error lines. `fallback` says in those
  /// lines whose bindings a refused entry or file leaves in force ("default", "shipped").
  bool Parse(const std::string& text, const std::string& source, std::string_view fallback = "default");
  /// Checks the authored fields and rebuilds the resolved bindings; problems are logged with
  /// `source` as the file name. Called by the asset store once the fields are read.
  void Resolve(std::string_view source);
  void OnLoaded() override;
  void Reflect(FieldVisitor& v) override;

  /// Writes every named input into `input` from its raw keys and controllers: axes through
  /// SetAxis (the device pushing furthest wins), buttons through SetButton (any device holds
  /// it). Keyboard axes are not smoothed here; the game does that where it wants it.
  void Apply(Input& input) const;

  /// What the held keys alone make of each named input, in InputNames order: an axis as Apply's
  /// keyboard part (-1..1, scaled by Keyboard.Sensitivity), a button 1 while one of its keys is
  /// held, else 0. The names live as long as these bindings.
  std::vector<std::pair<std::string_view, float>> KeyValues(const Input& input) const;

  /// The tuning `controller` gets (first matching entry, else the built-in defaults).
  const ControllerTuning& TuningFor(const ControllerState& controller) const;

  /// The binding each named input has now, in InputNames order, spelled as a file spells it:
  /// the accepted entry of Inputs, else the input's default.
  std::vector<InputBinding> InForce() const;
  /// True when an accepted entry of Inputs binds the named input (false for unknown names).
  bool FromFile(std::string_view name) const;
  /// Checks one entry as Resolve does: a defined input, known keys and controls, negative keys
  /// only on an axis. False with `problem` set to a short reason.
  static bool Check(const InputBinding& entry, std::string& problem);

 private:
  struct Resolved {
    std::string Name;
    bool IsAxis = false;
    std::vector<Key> Keys;
    std::vector<Key> NegativeKeys;
    std::vector<ControlRef> Controls;
    bool FromFile = false;
  };
  static bool ResolveEntry(const InputBinding& entry, Resolved& out, std::string& problem);
  void ResolveTuning(std::string_view source);
  float KeyboardAxis(const Input& input, const Resolved& binding) const;
  float ControllerValue(const ControllerState& pad, const Resolved& binding) const;

  std::vector<Resolved> _Resolved;  // one per named input, InputNames order
  std::vector<int> _SkipEntries;    // entries of Inputs already reported while reading
  std::string _Fallback = "default";  // whose bindings stay when an entry is refused, for error lines
};

}  // namespace Engine
