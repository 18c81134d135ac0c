#pragma once
// The ImGui context of the window, on Dear ImGui's own SDL2 and OpenGL3 backends.

union SDL_Event;

namespace EngineBackends {

class GlWindow;

class ImGuiLayer {
 public:
  ImGuiLayer() = default;
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  /// Creates the context on the open window; false with one error line when a backend refuses.
  /// No imgui.ini is read or written: the game's windows are laid out by code.
  bool Start(GlWindow& window);
  /// True when ImGui wants the event for itself (typing into a field, a click on a window).
  bool Feed(const SDL_Event& event) const;
  void BeginFrame();
  /// Renders the frame's draw lists over what is in the framebuffer.
  void EndFrame();
  bool WantsKeyboard() const;
  /// False until Start succeeded; draw lists may only be used between frames of a ready layer.
  bool Ready() const { return _GlBackend; }

 private:
  bool _Started = false;
  bool _SdlBackend = false;
  bool _GlBackend = false;
};

}  // namespace EngineBackends
