/*
 * Translates an SDL key to an engine key in two steps: by its label in the active layout, then by
 * its physical place when the label gives nothing. Both steps map runs of keys by their distance
 * from the first one, which needs the engine's letters, digits, function keys and keypad digits to
 * be numbered without gaps in SDL's order.
 */
#include "SdlKeys.h"

namespace EngineBackends {

namespace {

using Engine::Key;

// Key::A and 2 steps give Key::C; the callers test the range first.
Key Offset(Key first, int steps) { return static_cast<Key>(static_cast<int>(first) + steps); }

Key FromLabel(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return Offset(Key::A, code - SDLK_a);
  if (code >= SDLK_0 && code <= SDLK_9) return Offset(Key::Digit0, code - SDLK_0);
  if (code == SDLK_PERIOD) return Key::Period;
  if (code == SDLK_COMMA) return Key::Comma;
  return Key::None;
}

// Also catches letter and digit keys whose label is no Latin letter or digit in the layout.
Key FromPlace(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return Offset(Key::A, code - SDL_SCANCODE_A);
  // Zero is left to the switch, because SDL numbers it after 9 rather than before 1; the keypad is
  // the same.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return Offset(Key::Digit1, code - SDL_SCANCODE_1);
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return Offset(Key::F1, code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return Offset(Key::Keypad1, code - SDL_SCANCODE_KP_1);
  switch (code) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
    default: return Key::None;
  }
}

}  // namespace

// On a German layout the key in the US Y place is labelled Z and gives Key::Z; a Cyrillic label
// gives nothing, so the place decides.
Engine::Key KeyFromSdl(const SDL_Keysym& key) {
  const Key byLabel = FromLabel(key.sym);
  return byLabel != Key::None ? byLabel : FromPlace(key.scancode);
}

}  // namespace EngineBackends
