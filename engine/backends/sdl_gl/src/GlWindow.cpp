/*
 * Opens an SDL window with an OpenGL 3.3 core context and remembers the size it has while
 * windowed. Open goes from display check to video, window, context and version check; a failure
 * fills `why`, and once video has started it also calls Close, which undoes just the stages
 * reached. A null _Window marks the closed state that the other methods test. SetFullscreen and
 * NoteResized share _WindowedSize: one restores it, the other records it.
 */
#include "EngineBackends/GlWindow.h"

#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

namespace EngineBackends {

namespace {

// An empty variable counts as unset, so DISPLAY="" does not pass for a display.
bool NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// SDL reads these attributes when the window and context are created and rejects them before video
// has started, so Open calls this between the two.
void RequestCoreContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

}  // namespace

bool HasDisplay() { return NonEmptyVariable("DISPLAY") || NonEmptyVariable("WAYLAND_DISPLAY"); }

GlWindow::~GlWindow() { Close(); }

bool GlWindow::Open(const std::string& title, const WindowSettings& settings, std::string& why) {
  if (_Window) return true;
  if (!HasDisplay()) {
    why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = fmt::format("no display: SDL video cannot start: {}", SDL_GetError());
    return false;
  }
  // Set as soon as video is up, so that Close balances the init on every later failure.
  _OwnsVideo = true;
  RequestCoreContext();
  _WindowedSize = {settings.Width, settings.Height};
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  _Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.Width,
                             settings.Height, flags);
  if (!_Window) {
    // The error text is read before Close, whose own SDL calls could replace it.
    why = fmt::format("no window: {}", SDL_GetError());
    Close();
    return false;
  }
  _Context = SDL_GL_CreateContext(_Window);
  if (!_Context) {
    why = fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError());
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(_Window, _Context);
  // Needs the current context. The version is ten times major plus minor: 3.2 gives 32 and is
  // refused, 4.6 gives 46 and passes.
  if (epoxy_gl_version() < 33) {
    why = fmt::format("OpenGL {}.{} is too old; 3.3 is needed", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    Close();
    return false;
  }
  // Adaptive vsync where offered: a late frame tears rather than waiting a whole refresh.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (settings.Fullscreen) SetFullscreen(true);
  return true;
}

// The context goes before its window and the window before the video subsystem. Clearing the
// members makes a second call, such as the destructor's after an explicit Close, do nothing.
void GlWindow::Close() {
  if (_Context) SDL_GL_DeleteContext(_Context);
  if (_Window) SDL_DestroyWindow(_Window);
  if (_OwnsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  _Context = nullptr;
  _Window = nullptr;
  _OwnsVideo = false;
}

void GlWindow::SetFullscreen(bool fullscreen) {
  // Stored before the SDL call, so NoteResized ignores the resize events that the switch to
  // fullscreen brings and the windowed size survives.
  _Fullscreen = fullscreen;
  if (!_Window) return;
  if (SDL_SetWindowFullscreen(_Window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  if (!fullscreen) SDL_SetWindowSize(_Window, _WindowedSize.x, _WindowedSize.y);
}

glm::ivec2 GlWindow::DrawableSize() const {
  if (!_Window) return {0, 0};
  glm::ivec2 size{0, 0};
  SDL_GL_GetDrawableSize(_Window, &size.x, &size.y);
  return size;
}

void GlWindow::NoteResized() {
  if (!_Window || _Fullscreen) return;
  // A maximised or minimised size is not one to return to, so the last ordinary size is kept.
  if ((SDL_GetWindowFlags(_Window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
  SDL_GetWindowSize(_Window, &_WindowedSize.x, &_WindowedSize.y);
}

void GlWindow::Swap() {
  if (_Window) SDL_GL_SwapWindow(_Window);
}

}  // namespace EngineBackends
