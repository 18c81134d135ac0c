// Turning the key or pad control the player pressed into the new binding of a row.

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Input/ActiveBindings.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "menu/ControlsScreen.h"
#include "menu/ControlsScreenControls.h"

namespace Torvan {

namespace {

// A stick axis swings both ways from its centre. The two triggers are axes as well but press one
// way only, so they count with the buttons here.
bool IsTwoWay(const Engine::ControlRef& control) {
  return control.IsAxis && control.Index != static_cast<std::uint8_t>(Engine::ControllerAxis::LeftTrigger) &&
         control.Index != static_cast<std::uint8_t>(Engine::ControllerAxis::RightTrigger);
}

// Leaves Negated out, so one button or trigger bound with either sign counts as the same physical
// part.
bool SamePart(const Engine::ControlRef& a, const Engine::ControlRef& b) {
  return a.IsAxis == b.IsAxis && a.Index == b.Index;
}

}  // namespace

std::vector<std::string> RowControls(const Engine::InputBinding& binding, bool negative) {
  const bool axis = Engine::InputBindings::IsAxis(binding.Name);
  std::vector<std::string> controls;
  for (const std::string& name : binding.Controls) {
    Engine::ControlRef control;
    // A name ParseControl can't read is left out of the row's text.
    if (!Engine::ParseControl(name, control)) continue;
    // A stick on an axis is listed in both of the axis's rows, with its name as stored.
    if (!axis || IsTwoWay(control)) {
      controls.push_back(name);
    } else if (control.Negated == negative) {
      control.Negated = false;  // shown as what the player presses for this direction
      controls.push_back(Engine::ControlName(control));
    }
  }
  return controls;
}

std::vector<std::string> ControlsWith(const Engine::InputBinding& binding, bool negative, Engine::ControlRef caught) {
  if (!Engine::InputBindings::IsAxis(binding.Name)) return {Engine::ControlName(caught)};
  // The catch means "this row's way", but a stored sign is relative to the whole axis, so the
  // negative row flips it. Example: an axis has the right trigger, the negated left trigger and a
  // stick, and button A is caught for the negative row. The right trigger stays, the left trigger
  // and the stick go, and negated A is added at the end.
  if (negative) caught.Negated = !caught.Negated;
  std::vector<std::string> controls;
  if (!negative) controls.push_back(Engine::ControlName(caught));
  for (const std::string& name : binding.Controls) {
    Engine::ControlRef control;
    // An old stick has to go, because it would still push the row being rebound. The caught part's
    // old entry goes too, or one press would push both ways.
    if (!Engine::ParseControl(name, control) || IsTwoWay(control) || SamePart(control, caught)) continue;
    if (control.Negated != negative) controls.push_back(name);  // the other direction's own control
  }
  if (negative) controls.push_back(Engine::ControlName(caught));
  return controls;
}

// Ends a listen with what was caught. _Selected must be a real row here, not Reset or Back,
// because it indexes _Rows unchecked.
void ControlsScreen::Apply(const Engine::CapturedInput& caught) {
  using Kind = Engine::CapturedInput::Kind;
  // Cleared before Paint below, which would otherwise keep the cell in ListeningColor.
  _Listening = false;
  const Row& row = _Rows[static_cast<std::size_t>(_Selected)];
  std::string status;
  if (caught.What == Kind::Canceled) {
    status = Label(row) + ": unchanged";
  } else if (caught.What == Kind::Key && _Column == Column::Pad) {
    status = "That was a key: pick the Keys column to bind a key";
  } else if (caught.What == Kind::Control && _Column == Column::Keys) {
    status = "That was a pad control: pick the Pad column to bind one";
  } else if (caught.What == Kind::Key ? BindKey(row, caught.KeyValue) : BindControl(row, caught.Control)) {
    const bool saved = GetScene().GetRuntime().Bindings().Save();
    // CellText reads the bindings again, so the message shows what was stored. A failed save
    // leaves the new binding in use and only adds a note.
    status = Label(row) + ": " + CellText(row, _Column);
    if (caught.What == Kind::Key) status += AlsoBound(row, caught.KeyValue);
    if (!saved) status += "   (for this session only)";
  } else {
    status = Label(row) + ": unchanged";
  }
  RefreshTexts();
  SetStatus(status);
  Paint();
}

// The list holds one key, so it replaces the row's earlier keys. The other direction of an axis
// has its own key list and is untouched.
bool ControlsScreen::BindKey(const Row& row, Engine::Key key) {
  Engine::ActiveBindings& bindings = GetScene().GetRuntime().Bindings();
  std::vector<std::string> keys{std::string(Engine::KeyName(key))};
  return row.Negative ? bindings.SetNegativeKeys(row.Input, std::move(keys)) : bindings.SetKeys(row.Input, std::move(keys));
}

bool ControlsScreen::BindControl(const Row& row, const Engine::ControlRef& control) {
  Engine::ActiveBindings& bindings = GetScene().GetRuntime().Bindings();
  const Engine::InputBinding* binding = bindings.Find(row.Input);
  // An input without a binding gives false, which Apply reports as unchanged.
  return binding && bindings.SetControls(row.Input, ControlsWith(*binding, row.Negative, control));
}

// Sharing a key is allowed (the arrows drive and move through menus), but worth a word.
std::string ControlsScreen::AlsoBound(const Row& row, Engine::Key key) const {
  const Engine::ActiveBindings& bindings = GetScene().GetRuntime().Bindings();
  const std::string name(Engine::KeyName(key));
  std::string others;
  for (const Row& other : _Rows) {
    // Compared by address, so row must be an element of _Rows. The opposite direction of the same
    // axis is another row and is still reported.
    if (&other == &row) continue;
    const Engine::InputBinding* binding = bindings.Find(other.Input);
    const std::vector<std::string>* keys = binding ? (other.Negative ? &binding->NegativeKeys : &binding->Keys) : nullptr;
    if (keys && std::find(keys->begin(), keys->end(), name) != keys->end()) {
      if (!others.empty()) others += ", ";
      others += Label(other);
    }
  }
  return others.empty() ? std::string() : fmt::format("   (also {})", others);
}

}  // namespace Torvan
