#pragma once
// The game controllers SDL has open, kept across hot-plugs.

#include <string>
#include <vector>

#include <SDL.h>

#include "Engine/Input/ButtonLatch.h"
#include "Engine/Input/Controller.h"

namespace EngineBackends {

class SdlControllers {
 public:
  /// Starts SDL's game-controller subsystem and opens every controller already connected;
  /// false with one information line when SDL cannot.
  bool Start();
  /// Closes every controller and stops the subsystem (nothing if SDL was shut down first).
  void Stop();

  /// A device joined (or a mapping made a joystick into a controller): opens it unless it is
  /// open already. Devices SDL has no mapping for get one information line and stay closed.
  void Added(int deviceIndex);
  void Removed(SDL_JoystickID id);
  void Remapped(SDL_JoystickID id);
  void Button(SDL_JoystickID id, Uint8 button, bool down);

  /// Raw state of every open controller, in connection order; commits the button latches.
  std::vector<Engine::ControllerState> Poll();
  std::size_t Count() const { return _Pads.size(); }

 private:
  struct Pad {
    SDL_GameController* Handle = nullptr;
    SDL_JoystickID Id = -1;
    std::string Name;
    std::string Guid;
    Engine::ButtonLatch Buttons{Engine::ControllerButtonCount};
  };
  Pad* Find(SDL_JoystickID id);

  std::vector<Pad> _Pads;
  bool _Started = false;
};

}  // namespace EngineBackends
