// Reading and checking input bindings; the defaults every input falls back to.

#include "Engine/Input/InputBindings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "../Data/JsonVisitors.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"
#include "Engine/Data/ObjectIO.h"

namespace Engine {

namespace {

constexpr float MaxSensitivity = 10;
constexpr float MaxDeadZone = 0.95f;

// The named inputs the game defined, with their names and defaults in definition order.
struct Definitions {
  // The three lists share one index per input; DefineInputs rebuilds the other two from this one.
  std::vector<InputDefinition> Inputs;
  std::vector<std::string> Names;
  std::vector<InputBinding> Defaults;
};

Definitions& Defined() {
  static Definitions definitions;  // the engine's registry of named inputs, filled at start-up
  return definitions;
}

// "Inputs[12].Keys[0]" -> 12; -1 for paths outside the Inputs list.
int InputsEntryOf(const std::string& path) {
  // In the example above, from_chars starts at the 1, stops at the bracket and yields 12. Text
  // without digits there, or a number too large for int, gives -1.
  constexpr std::string_view prefix = "Inputs[";
  if (path.rfind(prefix, 0) != 0) return -1;
  int index = -1;
  const char* begin = path.data() + prefix.size();
  const auto [end, ec] = std::from_chars(begin, path.data() + path.size(), index);
  return ec == std::errc() && end != begin ? index : -1;
}

// Zero is refused and the maximum itself is accepted.
bool SensitivityOk(float s) { return std::isfinite(s) && s > 0 && s <= MaxSensitivity; }

}  // namespace

void InputBinding::Reflect(FieldVisitor& v) {
  v.Visit("Name", Name);
  v.Visit("Keys", Keys);
  v.Visit("NegativeKeys", NegativeKeys);
  v.Visit("Controls", Controls);
}

void KeyboardTuning::Reflect(FieldVisitor& v) { v.Visit("Sensitivity", Sensitivity); }

void ControllerTuning::Reflect(FieldVisitor& v) {
  v.Visit("Match", Match);
  v.Visit("DeadZone", DeadZone);
  v.Visit("Sensitivity", Sensitivity);
}

// The name "Inputs" also appears in the prefix that InputsEntryOf looks for, so the two must
// change together.
void InputBindings::Reflect(FieldVisitor& v) {
  v.Visit("Keyboard", Keyboard);
  v.Visit("Controllers", Controllers);
  v.Visit("Inputs", Inputs);
}

// With no entries read, this fills the table with the defaults. An object made before DefineInputs
// gets an empty table until it is resolved again.
InputBindings::InputBindings() { Resolve("defaults"); }

// Replaces the earlier definitions. InputBindings objects that already exist keep the table they
// resolved before, so this belongs ahead of any loading.
void InputBindings::DefineInputs(std::vector<InputDefinition> inputs) {
  Definitions& defined = Defined();
  defined.Inputs = std::move(inputs);
  defined.Names.clear();
  defined.Defaults.clear();
  for (const InputDefinition& input : defined.Inputs) {
    defined.Names.push_back(input.Default.Name);
    defined.Defaults.push_back(input.Default);
  }
}

const std::vector<std::string>& InputBindings::InputNames() { return Defined().Names; }

// An unknown name counts as a button.
bool InputBindings::IsAxis(std::string_view name) {
  for (const InputDefinition& input : Defined().Inputs) {
    if (input.Default.Name == name) return input.IsAxis;
  }
  return false;
}

const std::vector<InputBinding>& InputBindings::DefaultBindings() { return Defined().Defaults; }

// An unreadable file clears what was loaded before, so the object never keeps half of an older
// state: Resolve then finds no entries and leaves the defaults.
bool InputBindings::LoadFile(const std::filesystem::path& file) {
  std::string text;
  std::string why;
  if (!ReadDocumentFile(file, text, why)) {
    Keyboard = {};
    Controllers.clear();
    Inputs.clear();
    Resolve(file.generic_string());
    Log::Error("{}: cannot be read ({}); every input keeps its default bindings", file.generic_string(), why);
    return false;
  }
  return Parse(text, file.generic_string());
}

// False means the document as a whole was refused. Bad single entries are logged and still give
// true, so a caller that must know asks FromFile. The fallback is only a word for the log lines,
// such as "shipped".
bool InputBindings::Parse(const std::string& text, const std::string& source, std::string_view fallback) {
  _Fallback = fallback;
  Keyboard = {};
  Controllers.clear();
  Inputs.clear();
  _SkipEntries.clear();
  nlohmann::json document;
  std::string error;
  if (ParseJson(text, document, error, source) && !document.is_object()) error = "expected a JSON object at the top";
  const auto type = document.is_object() ? document.find("type") : document.end();
  // The type key may be missing, but a wrong one refuses the file. An earlier error is kept, as it
  // is the real cause.
  if (error.empty() && type != document.end() && *type != "InputBindings") error = "\"type\" must be \"InputBindings\"";
  if (!error.empty()) {
    Resolve(source);
    Log::Error("{}: {}; every input keeps its {} bindings", source, error, _Fallback);
    return false;
  }
  Data::JsonReadVisitor visitor(
      document, "", {"type"},
      [&](const std::string& path, const std::string& message) {
        Log::Error("{}: {}: {}", source, path, message);
        // Remembers the entry so that Resolve leaves it out and does not log it a second time.
        if (const int entry = InputsEntryOf(path); entry >= 0) _SkipEntries.push_back(entry);
      },
      [&](HandleBase&, const RefInfo&, const nlohmann::json&, const std::string& path) {
        Log::Error("{}: {}: references are not allowed here", source, path);
      });
  Reflect(visitor);
  visitor.Finish();
  Resolve(source);
  return true;
}

// Builds the table from fields that were filled through Reflect without Parse.
void InputBindings::OnLoaded() { Resolve(Name + ".json"); }

void InputBindings::ResolveTuning(std::string_view source) {
  if (!SensitivityOk(Keyboard.Sensitivity)) {
    Log::Error("{}: Keyboard.Sensitivity: {} is outside (0, {}]; using 1", source, Keyboard.Sensitivity, MaxSensitivity);
    Keyboard.Sensitivity = 1;
  }
  const ControllerTuning defaults;
  for (std::size_t i = 0; i < Controllers.size(); ++i) {
    ControllerTuning& t = Controllers[i];
    // Written as a negated range so that NaN, which fails every comparison, is replaced too. 0.95
    // passes and 1 does not.
    if (!(t.DeadZone >= 0 && t.DeadZone <= MaxDeadZone)) {
      Log::Error("{}: Controllers[{}].DeadZone: {} is outside [0, {}]; using {}", source, i, t.DeadZone, MaxDeadZone,
                 defaults.DeadZone);
      t.DeadZone = defaults.DeadZone;
    }
    if (!SensitivityOk(t.Sensitivity)) {
      Log::Error("{}: Controllers[{}].Sensitivity: {} is outside (0, {}]; using {}", source, i, t.Sensitivity,
                 MaxSensitivity, defaults.Sensitivity);
      t.Sensitivity = defaults.Sensitivity;
    }
  }
}

// Turns names into keys and controls, stopping at the first bad one. On failure the output may be
// partly filled, so Resolve takes it over only on true. The problem text is written on failure
// only, which SetPart in ActiveBindings relies on.
bool InputBindings::ResolveEntry(const InputBinding& entry, Resolved& out, std::string& problem) {
  out = Resolved{};
  out.Name = entry.Name;
  out.IsAxis = IsAxis(entry.Name);
  const auto keys = [&](const std::vector<std::string>& names, std::vector<Key>& into) {
    for (const std::string& name : names) {
      Key key = Key::None;
      if (!ParseKey(name, key)) {
        problem = fmt::format("unknown key \"{}\"", name);
        return false;
      }
      into.push_back(key);
    }
    return true;
  };
  if (!keys(entry.Keys, out.Keys) || !keys(entry.NegativeKeys, out.NegativeKeys)) return false;
  if (!out.IsAxis && !out.NegativeKeys.empty()) {
    problem = "NegativeKeys are only for axes";
    return false;
  }
  for (const std::string& name : entry.Controls) {
    ControlRef control;
    if (!ParseControl(name, control)) {
      problem = fmt::format("unknown controller control \"{}\"", name);
      return false;
    }
    out.Controls.push_back(control);
  }
  return true;
}

// Fills each slot with its default, then lets accepted entries replace whole slots. Nothing is
// merged: an entry that lists keys but no controls leaves its input without controls.
void InputBindings::Resolve(std::string_view source) {
  ResolveTuning(source);
  const std::vector<InputBinding>& defaults = DefaultBindings();
  _Resolved.assign(defaults.size(), Resolved{});
  std::string problem;
  for (std::size_t i = 0; i < defaults.size(); ++i) ResolveEntry(defaults[i], _Resolved[i], problem);

  const std::vector<std::string>& names = InputNames();
  std::vector<bool> seen(names.size(), false);
  for (std::size_t i = 0; i < Inputs.size(); ++i) {
    const InputBinding& entry = Inputs[i];
    const auto known = std::find(names.begin(), names.end(), entry.Name);
    // For an unknown name this is one past the end, so seen may be read only after the test for a
    // known name.
    const auto slot = static_cast<std::size_t>(known - names.begin());
    const bool reported = std::count(_SkipEntries.begin(), _SkipEntries.end(), static_cast<int>(i)) > 0;
    if (known == names.end()) {
      if (!reported) Log::Error("{}: Inputs[{}]: unknown input \"{}\"; the entry is ignored", source, i, entry.Name);
    } else if (seen[slot]) {
      Log::Error("{}: Inputs[{}]: \"{}\" is bound a second time; the first entry stays", source, i, entry.Name);
    } else {
      // Marked even if the entry is refused below. With a bad "Jump" followed by a good one, the
      // second is reported as a repeat and Jump keeps its defaults.
      seen[slot] = true;
      if (reported) continue;  // its read error was the one line; defaults stay
      Resolved resolved;
      if (ResolveEntry(entry, resolved, problem)) {
        resolved.FromFile = true;
        _Resolved[slot] = std::move(resolved);
      } else {
        Log::Error("{}: Inputs[{}] \"{}\": {}; it keeps its {} bindings", source, i, entry.Name, problem, _Fallback);
      }
    }
  }
  // The indices belong to the read just done and would hit the wrong entries after the next one.
  _SkipEntries.clear();
}

// The name is tested here because ResolveEntry does not do it; it would treat an unknown name as a
// button.
bool InputBindings::Check(const InputBinding& entry, std::string& problem) {
  const std::vector<std::string>& names = InputNames();
  if (std::find(names.begin(), names.end(), entry.Name) == names.end()) {
    problem = fmt::format("unknown input \"{}\"", entry.Name);
    return false;
  }
  Resolved ignored;
  return ResolveEntry(entry, ignored, problem);
}

// Turns the resolved table back into names, one binding per defined input in definition order.
// ActiveBindings matches shipped and player bindings by that index, so no slot may be left out.
std::vector<InputBinding> InputBindings::InForce() const {
  std::vector<InputBinding> bindings;
  bindings.reserve(_Resolved.size());
  for (const Resolved& resolved : _Resolved) {
    InputBinding& binding = bindings.emplace_back();
    binding.Name = resolved.Name;
    for (Key key : resolved.Keys) binding.Keys.emplace_back(KeyName(key));
    for (Key key : resolved.NegativeKeys) binding.NegativeKeys.emplace_back(KeyName(key));
    for (const ControlRef& control : resolved.Controls) binding.Controls.push_back(ControlName(control));
  }
  return bindings;
}

// True only if the file's entry was accepted; a refused entry leaves its input on the default and
// gives false.
bool InputBindings::FromFile(std::string_view name) const {
  return std::any_of(_Resolved.begin(), _Resolved.end(),
                     [&](const Resolved& r) { return r.FromFile && r.Name == name; });
}

}  // namespace Engine
