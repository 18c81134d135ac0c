// The shipped bindings with the player's own file laid over them, changed live and saved.

#include "Engine/Input/ActiveBindings.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"
#include "Engine/Data/Json.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// The order within the lists counts: the same two keys swapped make a different binding.
bool SameBinding(const InputBinding& a, const InputBinding& b) {
  return a.Name == b.Name && a.Keys == b.Keys && a.NegativeKeys == b.NegativeKeys && a.Controls == b.Controls;
}

// Writes only the inputs the player changed, so the others keep following the shipped bindings.
// The key names must match those in InputBinding::Reflect, which reads the file back.
std::string UserFileText(const std::vector<std::optional<InputBinding>>& user) {
  nlohmann::ordered_json inputs = nlohmann::ordered_json::array();
  for (const std::optional<InputBinding>& binding : user) {
    if (!binding) continue;
    nlohmann::ordered_json entry = {{"Name", binding->Name}, {"Keys", binding->Keys}};
    // Left out for buttons, since ResolveEntry refuses a button that has negative keys.
    if (InputBindings::IsAxis(binding->Name)) entry["NegativeKeys"] = binding->NegativeKeys;
    entry["Controls"] = binding->Controls;
    inputs.push_back(std::move(entry));
  }
  const nlohmann::ordered_json document = {{"type", "InputBindings"}, {"Inputs", std::move(inputs)}};
  return "// The player's own keys and pad controls, laid over the game's; written by the controls screen.\n" +
         document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

// Gives the object a full set of default bindings and no user file, so it can be used before the
// real Load.
ActiveBindings::ActiveBindings() { Load(InputBindings{}, {}); }

fs::path ActiveBindings::FileBeside(const fs::path& preferencesFile) {
  return preferencesFile.parent_path() / "bindings.json";
}

// _User runs parallel to _Shipped, with an empty slot where the player changed nothing. It must
// have its size, and _KeepAside must be cleared, before ReadUserFile fills the one and may set the
// other.
void ActiveBindings::Load(const InputBindings& shipped, fs::path userFile) {
  _Keyboard = shipped.Keyboard;
  _Controllers = shipped.Controllers;
  _Shipped = shipped.InForce();
  _User.assign(_Shipped.size(), std::nullopt);
  _UserFile = std::move(userFile);
  _KeepAside = false;
  ReadUserFile();
  Rebuild();
}

void ActiveBindings::ReadUserFile() {
  std::error_code ec;
  // Looks at the link itself, so a symbolic link whose target is gone still counts as a file here
  // and goes on to the read below.
  if (_UserFile.empty() || !fs::exists(fs::symlink_status(_UserFile, ec))) return;
  const std::string source = _UserFile.generic_string();
  std::string text;
  std::string error;
  nlohmann::json document;
  if (!ReadDocumentFile(_UserFile, text, error)) {
    error = fmt::format("cannot be read ({})", error);
  } else if (ParseJson(text, document, error) && !document.is_object()) {
    error = "expected a JSON object at the top";
  }
  if (!error.empty()) {
    Log::Error("{}: {}; the shipped bindings apply", source, error);
    _KeepAside = true;
    return;
  }
  for (const auto& [key, value] : document.items()) {
    if (key == "type" || key == "Inputs") continue;
    Log::Error("{}: {}: the player's bindings set inputs only; ignored", source, key);
    _KeepAside = true;
  }
  InputBindings user;
  if (!user.Parse(text, source, "shipped")) {
    _KeepAside = true;
    return;
  }
  // InForce lists one binding per defined input in definition order, as it did for _Shipped, so
  // the same index means the same input.
  const std::vector<InputBinding> inForce = user.InForce();
  // Example: of five entries one names an unknown key. Four are taken, which is less than five, so
  // the next Save moves the file aside before it writes.
  std::size_t taken = 0;
  for (std::size_t i = 0; i < inForce.size() && i < _User.size(); ++i) {
    // Slots not set by the file hold built-in defaults, which must not pass for the player's
    // choice.
    if (!user.FromFile(inForce[i].Name)) continue;
    _User[i] = inForce[i];
    ++taken;
  }
  // Entries that were refused would be lost by the next save: keep the file as the player left it.
  if (taken < user.Inputs.size()) _KeepAside = true;
}

// Has to follow every change to _User, or _Current goes stale. The raised revision lets a reader
// of _Current notice the change.
void ActiveBindings::Rebuild() {
  _Current.Keyboard = _Keyboard;
  _Current.Controllers = _Controllers;
  _Current.Inputs.clear();
  for (std::size_t i = 0; i < _Shipped.size(); ++i) _Current.Inputs.push_back(_User[i] ? *_User[i] : _Shipped[i]);
  _Current.Resolve("bindings");  // every entry was checked on its way in, so this logs nothing
  ++_Revision;
}

int ActiveBindings::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < _Shipped.size(); ++i) {
    if (_Shipped[i].Name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into _User or _Shipped, so do not keep it across a change or a Load.
const InputBinding* ActiveBindings::Find(std::string_view name) const {
  const int i = IndexOf(name);
  if (i < 0) return nullptr;
  const auto slot = static_cast<std::size_t>(i);
  return _User[slot] ? &*_User[slot] : &_Shipped[slot];
}

const InputBinding* ActiveBindings::Shipped(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &_Shipped[static_cast<std::size_t>(i)];
}

bool ActiveBindings::IsChanged(std::string_view name) const {
  const int i = IndexOf(name);
  return i >= 0 && _User[static_cast<std::size_t>(i)].has_value();
}

// Works on a copy of the binding in force, so the other lists are kept and a refused change leaves
// everything as it was. An empty problem text is what marks success.
bool ActiveBindings::SetPart(std::string_view name, std::vector<std::string> InputBinding::*part,
                             std::vector<std::string> values) {
  const int i = IndexOf(name);
  std::string problem = i < 0 ? "unknown input" : "";
  InputBinding binding;
  if (i >= 0) {
    binding = *Find(name);
    binding.*part = std::move(values);
    InputBindings::Check(binding, problem);
  }
  if (!problem.empty()) {
    Log::Error("bindings: \"{}\": {}; nothing changed", name, problem);
    return false;
  }
  const auto slot = static_cast<std::size_t>(i);
  // A binding put back as shipped is no change of the player's: the file then leaves it out.
  if (SameBinding(binding, _Shipped[slot])) {
    _User[slot].reset();
  } else {
    _User[slot] = std::move(binding);
  }
  Rebuild();
  return true;
}

bool ActiveBindings::SetKeys(std::string_view name, std::vector<std::string> keys) {
  return SetPart(name, &InputBinding::Keys, std::move(keys));
}

bool ActiveBindings::SetNegativeKeys(std::string_view name, std::vector<std::string> keys) {
  return SetPart(name, &InputBinding::NegativeKeys, std::move(keys));
}

bool ActiveBindings::SetControls(std::string_view name, std::vector<std::string> controls) {
  return SetPart(name, &InputBinding::Controls, std::move(controls));
}

// An input that was not changed returns early, so the revision stays the same; ResetAll raises it
// in any case.
void ActiveBindings::Reset(std::string_view name) {
  const int i = IndexOf(name);
  if (i < 0 || !_User[static_cast<std::size_t>(i)]) return;
  _User[static_cast<std::size_t>(i)].reset();
  Rebuild();
}

// Changes memory only; the file keeps the old bindings until Save.
void ActiveBindings::ResetAll() {
  std::fill(_User.begin(), _User.end(), std::nullopt);
  Rebuild();
}

// The file is moved aside before the new one is written, as writing first would destroy what the
// player had. If the move fails nothing is written and _KeepAside stays set, so the next Save
// tries again.
bool ActiveBindings::Save() {
  if (_UserFile.empty()) {
    Log::Error("bindings: there is no file for the player's bindings; the change lasts this session only");
    return false;
  }
  std::string why;
  if (_KeepAside) {
    fs::path aside;
    if (!SetFileAside(_UserFile, aside, why)) {
      Log::Error("bindings: cannot move the unusable '{}' aside: {}; the change lasts this session only",
                 _UserFile.string(), why);
      return false;
    }
    if (!aside.empty()) Log::Info("bindings: the unusable '{}' is kept as '{}'", _UserFile.string(), aside.string());
    // From here on the path is free for our own file, which later saves may overwrite.
    _KeepAside = false;
  }
  if (!WriteFileAtomically(_UserFile, UserFileText(_User), why)) {
    Log::Error("bindings: {}; the change lasts this session only", why);
    return false;
  }
  return true;
}

}  // namespace Engine
