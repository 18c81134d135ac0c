#pragma once
// Keyboard, mouse, touch and game controllers from SDL2, fed into Engine::Input: the raw
// devices as they are, and the named inputs through the bindings. Every connected controller
// drives the same bindings; controllers may come and go while the game runs.

#include <filesystem>
#include <memory>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "Engine/Input/ButtonLatch.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputBindings.h"

namespace EngineBackends {

/// The frame loop forwards every SDL event to HandleEvent and adds this to Engine::Input as a
/// source (Input::AddSource), which polls it at the start of each frame. Main thread only.
class SdlInput final : public Engine::InputSource {
 public:
  /// Starts SDL's game-controller subsystem and opens the controllers already connected. When
  /// SDL cannot, one information line, and keyboard, mouse and touch still work.
  SdlInput();
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// Reads the bindings (see Engine::InputBindings): false with one error line when the file
  /// cannot be read or parsed, and every input keeps its defaults. A "gamecontrollerdb.txt"
  /// beside it, when there is one, adds its mappings to SDL's own controller database.
  bool LoadBindings(const std::filesystem::path& file);
  const Engine::InputBindings& Bindings() const { return _Bindings; }

  /// Takes every SDL event once, in order; events it has no use for are ignored.
  void HandleEvent(const SDL_Event& event);
  /// Writes raw keys, mouse, touches and controllers, then the named inputs. On the first poll
  /// with no controller connected, one information line.
  void Poll(Engine::Input& input, const Engine::Time& time) override;

  /// Controllers open now.
  std::size_t ControllerCount() const;

 private:
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleMouse(const SDL_Event& event);
  void HandleFinger(const SDL_TouchFingerEvent& finger);
  void HandleWindow(const SDL_WindowEvent& window);
  glm::vec2 FingerPixels(const SDL_TouchFingerEvent& finger) const;

  struct Devices;  // controllers and fingers, kept out of this header

  Engine::InputBindings _Bindings;
  std::unique_ptr<Devices> _Devices;
  Engine::ButtonLatch _Keys{Engine::KeyCount};
  Engine::ButtonLatch _Mouse{Engine::MouseButtonCount};
  glm::vec2 _MousePosition{0};
  glm::vec2 _Scroll{0};
  glm::vec2 _WindowSize{1};     // pixels, for touch devices that name no window
  bool _Polled = false;
};

}  // namespace EngineBackends
