/*
 * Keeps one open SDL handle per connected game controller and turns it into an engine controller
 * state at each poll. Start opens what is already plugged in; after that, device events add,
 * rename and remove entries, which are found by SDL's instance id. Button events gather in each
 * entry's latch, while axes are read straight from SDL at poll time. Stop has to run before the
 * object goes away, because no destructor closes the handles.
 */
#include "SdlControllers.h"

#include <algorithm>
#include <array>

#include "Engine/Core/Log.h"

namespace EngineBackends {

namespace {

using Engine::ControllerAxis;
using Engine::ControllerButton;

// Engine order of the axes and buttons, as SDL names them.
constexpr std::array<SDL_GameControllerAxis, Engine::ControllerAxisCount> SdlAxes = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

// A button's position here is its engine index, used both by EngineButton to translate events and
// by Poll to fill the state, so X, third in the list, is index 2 in both.
constexpr std::array<SDL_GameControllerButton, Engine::ControllerButtonCount> SdlButtons = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,   SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

// Looks up SDL's button in the table to get its engine index; a button not listed, such as a
// paddle, gives -1 and Button drops it.
int EngineButton(Uint8 sdlButton) {
  const auto it = std::find(SdlButtons.begin(), SdlButtons.end(), static_cast<SDL_GameControllerButton>(sdlButton));
  return it == SdlButtons.end() ? -1 : static_cast<int>(it - SdlButtons.begin());
}

std::string NameOf(SDL_GameController* handle) {
  const char* name = SDL_GameControllerName(handle);
  return name ? name : "unnamed controller";
}

std::string GuidOf(SDL_GameController* handle) {
  // SDL writes the 16-byte GUID as 32 hex digits, plus the terminating zero.
  char text[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(handle)), text, sizeof text);
  return text;
}

}  // namespace

bool SdlControllers::Start() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Engine::Log::Info("input: game controllers unavailable ({}); keyboard, mouse and touch only", SDL_GetError());
    return false;
  }
  // Set before the loop, since Added returns at once while this is false.
  _Started = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) Added(i);
  }
  return true;
}

void SdlControllers::Stop() {
  if (!_Started) return;
  // SDL_Quit closes the controllers itself; closing them again would free them twice.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    for (Pad& pad : _Pads) SDL_GameControllerClose(pad.Handle);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  _Pads.clear();
  _Started = false;
}

// The pointer is into the vector, so it holds only until the next add or remove.
SdlControllers::Pad* SdlControllers::Find(SDL_JoystickID id) {
  const auto it = std::find_if(_Pads.begin(), _Pads.end(), [&](const Pad& p) { return p.Id == id; });
  return it == _Pads.end() ? nullptr : &*it;
}

void SdlControllers::Added(int deviceIndex) {
  // The argument is a device index, which can shift as devices come and go, so the duplicate check
  // compares the lasting instance id. SDL announces a controller both as a joystick and as a
  // controller, and the second call ends here.
  if (!_Started || Find(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
  if (!SDL_IsGameController(deviceIndex)) {
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    Engine::Log::Info("input: joystick \"{}\" has no controller mapping and is not used", name ? name : "unnamed");
    return;
  }
  SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
  if (!handle) {
    Engine::Log::Info("input: controller {} could not be opened ({})", deviceIndex, SDL_GetError());
    return;
  }
  Pad pad;
  pad.Handle = handle;
  pad.Id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
  pad.Name = NameOf(handle);
  pad.Guid = GuidOf(handle);
  _Pads.push_back(std::move(pad));
  Engine::Log::Info("input: controller \"{}\" connected ({} in use)", _Pads.back().Name, _Pads.size());
}

void SdlControllers::Removed(SDL_JoystickID id) {
  const auto it = std::find_if(_Pads.begin(), _Pads.end(), [&](const Pad& p) { return p.Id == id; });
  if (it == _Pads.end()) return;
  // Copied first: erasing the entry destroys the name the log line needs.
  const std::string name = it->Name;
  SDL_GameControllerClose(it->Handle);
  _Pads.erase(it);
  Engine::Log::Info("input: controller \"{}\" disconnected ({} in use)", name, _Pads.size());
}

void SdlControllers::Remapped(SDL_JoystickID id) {
  if (Pad* pad = Find(id)) pad->Name = NameOf(pad->Handle);
}

void SdlControllers::Button(SDL_JoystickID id, Uint8 button, bool down) {
  Pad* pad = Find(id);
  const int index = EngineButton(button);
  if (!pad || index < 0) return;
  if (down) {
    pad->Buttons.Press(static_cast<std::size_t>(index));
  } else {
    pad->Buttons.Release(static_cast<std::size_t>(index));
  }
}

std::vector<Engine::ControllerState> SdlControllers::Poll() {
  std::vector<Engine::ControllerState> states;
  states.reserve(_Pads.size());
  for (Pad& pad : _Pads) {
    Engine::ControllerState state;
    state.Id = pad.Id;
    state.Name = pad.Name;
    state.Guid = pad.Guid;
    for (std::size_t i = 0; i < SdlAxes.size(); ++i) {
      // SDL's 16-bit value is scaled so that 32767 gives 1.0 and 16384 about 0.5; no dead zone is
      // applied here.
      state.Axes[i] = static_cast<float>(SDL_GameControllerGetAxis(pad.Handle, SdlAxes[i])) / 32767.0f;
    }
    for (std::size_t i = 0; i < SdlButtons.size(); ++i) state.Buttons[i] = pad.Buttons.Held(i);
    pad.Buttons.Commit();
    states.push_back(std::move(state));
  }
  return states;
}

}  // namespace EngineBackends
