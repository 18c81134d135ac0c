#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, resizable, with vsync and a
// fullscreen toggle.

#include <string>

#include <glm/vec2.hpp>

#include "EngineBackends/WindowSettings.h"

struct SDL_Window;

namespace EngineBackends {

class GlWindow {
 public:
  GlWindow() = default;
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  /// Opens the window at the settings' size and fullscreen state, with an OpenGL 3.3 core
  /// context made current and vsync on where the driver offers it. False, with a one-line
  /// reason in `why` and nothing left open, when there is no display (no DISPLAY or
  /// WAYLAND_DISPLAY, or SDL's video cannot start) or no OpenGL 3.3 context can be made.
  /// Opening an open window does nothing and returns true.
  bool Open(const std::string& title, const WindowSettings& settings, std::string& why);
  /// Closes the context and window; closing a closed window does nothing.
  void Close();
  bool IsOpen() const { return _Window != nullptr; }

  /// Fills the desktop or returns to the windowed size; kept as asked when the desktop refuses.
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!_Fullscreen); }
  bool Fullscreen() const { return _Fullscreen; }
  /// px, the size of the drawable (framebuffer); (0, 0) when closed.
  glm::ivec2 DrawableSize() const;
  /// px, the client size to restore when leaving fullscreen (the last windowed size).
  glm::ivec2 WindowedSize() const { return _WindowedSize; }
  /// Called by the frame loop on a resize event, so the windowed size follows the player.
  void NoteResized();
  /// Shows the frame drawn into the back buffer.
  void Swap();

  SDL_Window* Handle() const { return _Window; }
  void* Context() const { return _Context; }

 private:
  SDL_Window* _Window = nullptr;
  void* _Context = nullptr;
  glm::ivec2 _WindowedSize{1280, 720};
  bool _Fullscreen = false;
  bool _OwnsVideo = false;  // this window started SDL's video subsystem
};

/// True when the environment names a display to open a window on (DISPLAY or WAYLAND_DISPLAY).
bool HasDisplay();

}  // namespace EngineBackends
