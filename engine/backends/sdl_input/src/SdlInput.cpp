/*
 * Turns SDL events into the state the engine reads once per poll. HandleEvent sorts each event to
 * a key, mouse, finger, window or controller handler, which only records it in the matching
 * member. Poll then copies the recorded keys, buttons, pointer, scroll, fingers and controllers
 * into Engine::Input and applies the bindings last. Events therefore have to be handled before the
 * Poll that should show them, and what arrives later waits for the next one.
 */
#include "EngineBackends/SdlInput.h"

#include <system_error>

#include "Engine/Core/Log.h"
#include "SdlControllers.h"
#include "SdlFingers.h"
#include "SdlKeys.h"

namespace EngineBackends {

struct SdlInput::Devices {
  SdlControllers Controllers;
  SdlFingers Fingers;
};

SdlInput::SdlInput() : _Devices(std::make_unique<Devices>()) { _Devices->Controllers.Start(); }

// The body runs before the members are destroyed, so Controllers still exists when it is stopped.
SdlInput::~SdlInput() { _Devices->Controllers.Stop(); }

std::size_t SdlInput::ControllerCount() const { return _Devices->Controllers.Count(); }

void SdlInput::AddControllerMappings(const std::filesystem::path& folder) {
  const std::filesystem::path database = folder / "gamecontrollerdb.txt";
  // The error_code overload makes a missing folder or file read as false instead of throwing, so
  // having no database is silent.
  std::error_code ec;
  if (std::filesystem::is_regular_file(database, ec)) {
    const int added = SDL_GameControllerAddMappingsFromFile(database.string().c_str());
    // SDL returns -1 on failure; 0 is a successful read that added nothing and takes the Info
    // branch.
    if (added < 0) {
      Engine::Log::Error("{}: controller mappings not read ({})", database.generic_string(), SDL_GetError());
    } else {
      Engine::Log::Info("input: {} controller mappings from {}", added, database.generic_string());
    }
  }
}

void SdlInput::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(event.key); break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: HandleMouse(event); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: HandleFinger(event.tfinger); break;
    case SDL_WINDOWEVENT: HandleWindow(event.window); break;
    // In both added events SDL's `which` is a device index, while the removed, remapped and button
    // events carry an instance id. A recognised controller raises both added events, so Added can
    // be called twice for one device.
    case SDL_JOYDEVICEADDED: _Devices->Controllers.Added(event.jdevice.which); break;  // unmapped ones get a line
    case SDL_CONTROLLERDEVICEADDED: _Devices->Controllers.Added(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: _Devices->Controllers.Removed(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMAPPED: _Devices->Controllers.Remapped(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      _Devices->Controllers.Button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default: break;
  }
}

void SdlInput::HandleKey(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;  // held keys are level state already
  const auto index = static_cast<std::size_t>(KeyFromSdl(key.keysym));
  // Index 0 stands for a key the engine has no name for; Poll starts at 1 to match.
  if (index == 0) return;
  if (key.type == SDL_KEYDOWN) {
    _Keys.Press(index);
  } else {
    _Keys.Release(index);
  }
}

void SdlInput::HandleMouse(const SDL_Event& event) {
  // SDL also reports every touch as a mouse; the finger events carry it already, so taking
  // both would press a widget twice.
  const Uint32 which = event.type == SDL_MOUSEWHEEL    ? event.wheel.which
                       : event.type == SDL_MOUSEMOTION ? event.motion.which
                                                       : event.button.which;
  if (which == SDL_TOUCH_MOUSEID) return;
  if (event.type == SDL_MOUSEWHEEL) {
    // A flipped wheel reports reversed values, so preciseY 1.5 is added as -1.5.
    const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    _Scroll += glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * flip;
    return;
  }
  if (event.type == SDL_MOUSEMOTION) {
    _MousePosition = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
    return;
  }
  // Buttons carry their own position, so a click lands in the right place even without a motion
  // event before it.
  _MousePosition = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
  // 0 is a valid button index, as Poll counts from 0, so -1 marks a button that is not mapped.
  int index = -1;
  if (event.button.button == SDL_BUTTON_LEFT) index = static_cast<int>(Engine::MouseButton::Left);
  if (event.button.button == SDL_BUTTON_RIGHT) index = static_cast<int>(Engine::MouseButton::Right);
  if (event.button.button == SDL_BUTTON_MIDDLE) index = static_cast<int>(Engine::MouseButton::Middle);
  if (index < 0) return;
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    _Mouse.Press(static_cast<std::size_t>(index));
  } else {
    _Mouse.Release(static_cast<std::size_t>(index));
  }
}

glm::vec2 SdlInput::FingerPixels(const SDL_TouchFingerEvent& finger) const {
  // The size comes from the event's window, else the focused one, else the last size HandleWindow
  // stored. In an 800 by 600 window, a finger at (0.25, 0.5) becomes (200, 300).
  SDL_Window* window = finger.windowID ? SDL_GetWindowFromID(finger.windowID) : nullptr;
  if (!window) window = SDL_GetKeyboardFocus();
  glm::vec2 size = _WindowSize;
  if (window) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    size = {static_cast<float>(w), static_cast<float>(h)};
  }
  return glm::vec2(finger.x, finger.y) * size;  // SDL gives 0..1 of the window, y down
}

void SdlInput::HandleFinger(const SDL_TouchFingerEvent& finger) {
  const glm::vec2 pixels = FingerPixels(finger);
  SdlFingers& fingers = _Devices->Fingers;
  if (finger.type == SDL_FINGERDOWN) fingers.Down(finger.touchId, finger.fingerId, pixels);
  if (finger.type == SDL_FINGERMOTION) fingers.Move(finger.touchId, finger.fingerId, pixels);
  if (finger.type == SDL_FINGERUP) fingers.Up(finger.touchId, finger.fingerId, pixels);
}

void SdlInput::HandleWindow(const SDL_WindowEvent& window) {
  if (window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    _WindowSize = {static_cast<float>(window.data1), static_cast<float>(window.data2)};
  } else if (window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    // Releases would go to the other window: nothing stays held behind the player's back.
    _Keys.ReleaseAll();
    _Mouse.ReleaseAll();
    _Devices->Fingers.CancelAll();
  }
}

void SdlInput::Poll(Engine::Input& input, const Engine::Time& /*time*/) {
  for (std::size_t k = 1; k < Engine::KeyCount; ++k) input.SetKey(static_cast<Engine::Key>(k), _Keys.Held(k));
  // Commit comes after every Held read, so the whole loop sees the state of one poll; the mouse
  // buttons follow the same order.
  _Keys.Commit();
  for (std::size_t b = 0; b < Engine::MouseButtonCount; ++b) {
    input.SetMouseButton(static_cast<Engine::MouseButton>(b), _Mouse.Held(b));
  }
  _Mouse.Commit();
  input.SetMousePosition(_MousePosition);
  input.AddMouseScroll(_Scroll);
  // Scroll sums up over the events between polls; without this reset the same movement would be
  // added again next time.
  _Scroll = glm::vec2(0);
  _Devices->Fingers.Poll(input);
  input.SetControllers(_Devices->Controllers.Poll());
  // Logged at the first poll at most, since _Polled is set right after, and only once Controllers
  // has been polled.
  if (!_Polled && _Devices->Controllers.Count() == 0) {
    Engine::Log::Info("input: no game controller connected; keyboard, mouse and touch only");
  }
  _Polled = true;
  // Bindings are optional and run last, so they work on input that already holds this poll's
  // device state.
  if (_Bindings) _Bindings->Apply(input);
}

}  // namespace EngineBackends
