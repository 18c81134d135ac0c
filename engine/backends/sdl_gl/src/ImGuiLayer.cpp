/*
 * Runs Dear ImGui on the game's window: input goes in through Feed, and a frame's UI is built
 * between BeginFrame and EndFrame. Three flags record how far Start came, so the destructor undoes
 * just that part. The calls on ImGui need its context, so each method tests a flag first and does
 * nothing when its backend is missing.
 */
#include "ImGuiLayer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "Engine/Core/Log.h"
#include "EngineBackends/GlWindow.h"

namespace EngineBackends {

ImGuiLayer::~ImGuiLayer() {
  // Reverse order of Start: both backends keep their state in the ImGui context, which must
  // therefore go last.
  if (_GlBackend) ImGui_ImplOpenGL3_Shutdown();
  if (_SdlBackend) ImGui_ImplSDL2_Shutdown();
  if (_Started) ImGui::DestroyContext();
}

bool ImGuiLayer::Start(GlWindow& window) {
  if (_Started) return true;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  _Started = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
  ImGui::StyleColorsDark();
  _SdlBackend = ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.Context());
  // The OpenGL backend is tried only after the SDL one started, so a true _GlBackend implies the
  // context and both backends.
  _GlBackend = _SdlBackend && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!_GlBackend) Engine::Log::Error("ImGui: its SDL2 or OpenGL3 backend did not start; the UI will not show");
  return _GlBackend;
}

// ImGui sees each event, but only key, text, button and wheel events can be claimed. Mouse motion
// returns false even over an ImGui window.
bool ImGuiLayer::Feed(const SDL_Event& event) const {
  if (!_SdlBackend) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  const bool keyboard = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
  const bool mouse = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL;
  return (keyboard && io.WantCaptureKeyboard) || (mouse && io.WantCaptureMouse);
}

void ImGuiLayer::BeginFrame() {
  if (!_GlBackend) return;
  // The backends go first: they supply the display size, time and input that ImGui::NewFrame
  // reads.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
  if (!_GlBackend) return;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiLayer::WantsKeyboard() const { return _GlBackend && ImGui::GetIO().WantCaptureKeyboard; }

}  // namespace EngineBackends
