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

  /// The bindings that turn the devices into the named inputs at every poll (the runtime's
  /// Engine::ActiveBindings::Current(), so rebinding counts from the next frame). nullptr: raw
  /// devices only. The caller keeps `bindings` alive while this is polled with them.
  void UseBindings(const Engine::InputBindings* bindings) { _Bindings = bindings; }
  /// Adds the mappings of "gamecontrollerdb.txt" in `folder`, when there is one, to SDL's own
  /// controller database; one error line when SDL cannot read it.
  void AddControllerMappings(const std::filesystem::path& folder);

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

  const Engine::InputBindings* _Bindings = nullptr;
  std::unique_ptr<Devices> _Devices;
  Engine::ButtonLatch _Keys{Engine::KeyCount};
  Engine::ButtonLatch _Mouse{Engine::MouseButtonCount};
  glm::vec2 _MousePosition{0};
  glm::vec2 _Scroll{0};
  glm::vec2 _WindowSize{1};     // pixels, for touch devices that name no window
  bool _Polled = false;
};

}  // namespace EngineBackends
