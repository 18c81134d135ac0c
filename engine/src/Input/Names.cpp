// Data-file names of keys and controller controls.

#include <array>
#include <string>

#include "Engine/Input/Controller.h"
#include "Engine/Input/Keys.h"

namespace Engine {

namespace {

constexpr std::array<std::string_view, KeyCount> KeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Space", "Enter", "Escape", "Tab", "Backspace",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPlus", "KeypadMinus",
    "Period", "Comma",
};
// A list one name short leaves the last slot empty and fails this check, and one name too many
// does not compile. Two names swapped in the middle still pass, so a new key needs its name at the
// same position as in the enum.
static_assert(KeyNames.back() == "Comma", "one name per Key, in enum order");

// The position is the axis number kept in ControlRef::Index. No name here may also be a button
// name, since ParseControl looks through the axes first.
constexpr std::array<std::string_view, ControllerAxisCount> AxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger",
};

constexpr std::array<std::string_view, ControllerButtonCount> ButtonNames = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
    "DPadUp", "DPadDown", "DPadLeft", "DPadRight",
};
static_assert(ButtonNames.back() == "DPadRight", "one name per ControllerButton, in enum order");

template <std::size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, std::size_t index) {
  // An index past the end gives an empty view, which callers such as ControlName take to mean "no
  // such name".
  return index < N ? names[index] : std::string_view();
}

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::string ControlName(const ControlRef& control) {
  const std::string_view name =
      control.IsAxis ? NameAt(AxisNames, control.Index) : NameAt(ButtonNames, control.Index);
  // Without this a negated control with an unknown index would come out as a bare "-".
  if (name.empty()) return {};
  std::string text;
  if (control.Negated) text += '-';
  text += name;
  return text;
}

std::string_view KeyName(Key key) { return NameAt(KeyNames, static_cast<std::size_t>(key)); }

bool ParseKey(std::string_view name, Key& key) {
  const int index = IndexOf(KeyNames, name);
  // Both 0 ("None") and -1 (not found) end here, and `key` keeps its old value.
  if (index <= 0) return false;  // "None" binds nothing, so it is not a key a file may name
  key = static_cast<Key>(index);
  return true;
}

std::string_view ControllerAxisName(ControllerAxis axis) { return NameAt(AxisNames, static_cast<std::size_t>(axis)); }

std::string_view ControllerButtonName(ControllerButton button) {
  return NameAt(ButtonNames, static_cast<std::size_t>(button));
}

// Reads back what ControlName writes: "-RightY" sets Negated, then matches axis 3. Only one '-' is
// taken off, so "--RightY" matches nothing, nor does "-" alone. The result is gathered in
// `parsed`, so a failed parse leaves `control` untouched.
bool ParseControl(std::string_view name, ControlRef& control) {
  ControlRef parsed;
  if (!name.empty() && name.front() == '-') {
    parsed.Negated = true;
    name.remove_prefix(1);
  }
  if (const int axis = IndexOf(AxisNames, name); axis >= 0) {
    parsed.IsAxis = true;
    parsed.Index = static_cast<std::uint8_t>(axis);
  } else if (const int button = IndexOf(ButtonNames, name); button >= 0) {
    parsed.Index = static_cast<std::uint8_t>(button);
  } else {
    return false;
  }
  control = parsed;
  return true;
}

}  // namespace Engine
