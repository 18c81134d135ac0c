#pragma once
// Engine names for keyboard keys and mouse buttons. Backends translate their device codes to
// these; bindings files and input timelines spell them with KeyName's text ("A", "Digit1",
// "UpArrow", "KeypadPlus").

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Engine {

/// A key by its label: letters follow the keyboard layout, so "N" is the key marked N.
enum class Key : std::uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Space, Enter, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPlus, KeypadMinus,
  Period, Comma,
  Count  ///< not a key: the number of entries
};

inline constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::Count);

enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };

inline constexpr std::size_t MouseButtonCount = static_cast<std::size_t>(MouseButton::Count);

/// The data-file name of a key ("None" for None, "" for Count or out-of-range values).
std::string_view KeyName(Key key);
/// The key whose name is `name` (exact, case-sensitive); false and `key` untouched otherwise,
/// "None" and "Count" included.
bool ParseKey(std::string_view name, Key& key);

}  // namespace Engine
