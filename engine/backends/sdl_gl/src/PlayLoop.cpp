/*
 * Drives the game from the first frame to quitting. Each pass of Run polls events, advances the
 * runtime, draws the scene with the UI on top, takes screenshots, swaps, saves settled window
 * settings and waits for the frame rate. The state of one run lives in a Session handed to each
 * step, while pause and overlay belong to the PlayLoop itself. Key presses reach the loop's own
 * shortcuts only when ImGui does not claim them.
 */
#include "EngineBackends/PlayLoop.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include "Engine/Core/Log.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Runtime.h"
#include "EngineBackends/GlWindow.h"
#include "EngineBackends/SceneRenderer.h"
#include "EngineBackends/Screenshot.h"
#include "FramePacing.h"
#include "ImGuiLayer.h"

namespace EngineBackends {

namespace {

constexpr double SettingsDelay = 1.0;  // s a resized window must stay put before it is written

// Every camera draws to the whole window, so every camera takes its shape; done before the
// frame so the frame's visibility uses it.
void FitCameras(Engine::RenderWorld& world, glm::ivec2 size) {
  // An empty window would divide by zero or give an aspect of 0, so the cameras keep their last
  // shape.
  if (size.x <= 0 || size.y <= 0) return;
  for (Engine::Camera* camera : world.Cameras()) camera->Aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
}

}  // namespace

// Lives on Run's stack, so the renderer and UI free their GL objects on return, while the caller's
// window must still be open. The referenced objects must outlive it too.
struct PlayLoop::Session {
  Engine::Runtime& Runtime;
  GlWindow& Window;
  const PlayOptions& Options;
  WindowSettings Settings;
  SceneRenderer Renderer;
  ImGuiLayer Ui;
  StepTimer Steps;
  FramePacer Pacer;
  FrameTimes Times;
  bool Quit = false;
  bool ScreenshotKey = false;
  bool Failed = false;
  double SettingsChangedAt = -1;  // s; -1 while the written settings are current
};

// Returns 1 if the renderer did not initialise or a requested screenshot failed, else 0. Neither
// failure ends the loop; the run goes on and reports it at the end.
int PlayLoop::Run(Engine::Runtime& runtime, GlWindow& window, const PlayOptions& options, WindowSettings settings) {
  Session session{runtime, window, options, settings};
  if (!session.Renderer.Initialise()) session.Failed = true;
  session.Ui.Start(window);
  // The runtime now refers to a member of the local session, so the system must be removed before
  // Run returns.
  runtime.AddSystem(session.Steps);
  double last = NowSeconds();
  while (!session.Quit) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(session, event);
    if (session.Quit) break;
    const double now = NowSeconds();
    const float measured = static_cast<float>(now - last);
    last = now;
    // Measured from the start of one pass to the next, so it includes the swap and the pacing
    // wait.
    session.Times.FrameMs = measured * 1000.0f;
    FitCameras(runtime.Render(), window.DrawableSize());
    // A positive FrameDt replaces the clock: at 1/60 the game moves 1/60 s even if the frame took
    // 50 ms, which makes frame numbers repeatable points in game time.
    runtime.Frame(options.FrameDt > 0 ? options.FrameDt : measured);
    session.Times.PhysicsMs = static_cast<float>(session.Steps.StepSeconds() * 1000.0);
    DrawFrame(session);
    // Before the swap, after which the back buffer's contents are undefined.
    TakeScreenshots(session);
    window.Swap();
    KeepSettings(session, false);
    if (options.Frames > 0 && runtime.GetTime().FrameCount >= options.Frames) session.Quit = true;
    session.Pacer.Wait(runtime.TargetFrameRate());
  }
  runtime.RemoveSystem(session.Steps);
  // Gives the runtime its time scale back, which would otherwise stay 0 after the run.
  if (_Paused) SetPaused(runtime, false);
  // Forced, so a resize less than a second before quitting is still saved.
  KeepSettings(session, true);
  return session.Failed ? 1 : 0;
}

// ImGui is fed first so that its claim is known. The OnEvent hook still gets claimed events; only
// the shortcuts are held back.
void PlayLoop::HandleEvent(Session& session, const SDL_Event& event) {
  const bool forUi = session.Ui.Feed(event);
  if (Hooks.OnEvent) Hooks.OnEvent(event);
  if (event.type == SDL_QUIT) session.Quit = true;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    session.Window.NoteResized();
    // Each size change restarts the delay, so dragging an edge leads to one write, not one per
    // step.
    session.SettingsChangedAt = NowSeconds();
  }
  // Repeats are ignored, or holding P would flip the pause over and over.
  if (event.type == SDL_KEYDOWN && !event.key.repeat && !forUi) HandleKey(session, event);
}

void PlayLoop::HandleKey(Session& session, const SDL_Event& event) {
  const SDL_Keycode key = event.key.keysym.sym;
  const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
  if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
    session.Window.ToggleFullscreen();
    session.SettingsChangedAt = NowSeconds();
  } else if (key == SDLK_F12) {
    session.ScreenshotKey = true;
  } else if (key == SDLK_F1) {
    _Overlay = !_Overlay;
  } else if (key == SDLK_p) {
    SetPaused(session.Runtime, !_Paused);
  } else if (key == SDLK_PERIOD && _Paused) {
    session.Runtime.FixedStep();
  }
}

void PlayLoop::SetPaused(Engine::Runtime& runtime, bool paused) {
  // Keeps a second pause from saving the paused scale of 0 as the one to return to.
  if (paused == _Paused) return;
  _Paused = paused;
  Engine::Time& time = runtime.GetTime();
  if (paused) {
    _ScaleBeforePause = time.TimeScale;
    runtime.SetTimeScale(0);
  } else if (time.TimeScale == 0) {
    // Left alone if the game set its own scale meanwhile.
    runtime.SetTimeScale(_ScaleBeforePause);
  }
  Engine::Log::Info(paused ? "paused: period steps one physics step, P resumes" : "resumed");
}

void PlayLoop::DrawFrame(Session& session) {
  const glm::ivec2 size = session.Window.DrawableSize();
  session.Renderer.Draw(session.Runtime.Render(), size);
  // The hooks draw into ImGui's lists, which need a started frame, so without a ready layer they
  // are not called.
  if (!session.Ui.Ready()) return;
  session.Ui.BeginFrame();
  const ImGuiIO& io = ImGui::GetIO();
  // The background list lies behind ImGui's windows, so the overlay stays on top. DisplaySize is
  // in window units, which on a high-DPI screen differ from the drawable's pixels.
  if (Hooks.DrawUi) Hooks.DrawUi(*ImGui::GetBackgroundDrawList(), glm::vec2(io.DisplaySize.x, io.DisplaySize.y));
  if (_Overlay && Hooks.DrawOverlay) Hooks.DrawOverlay(session.Times);
  session.Ui.EndFrame();
}

void PlayLoop::TakeScreenshots(Session& session) {
  const glm::ivec2 size = session.Window.DrawableSize();
  const std::uint64_t frame = session.Runtime.GetTime().FrameCount;
  for (const ScreenshotRequest& request : session.Options.Screenshots) {
    if (request.Frame != frame) continue;
    if (WriteScreenshot(request.File, size)) {
      Engine::Log::Info("screenshot of frame {} written to {}", frame, request.File.string());
    } else {
      session.Failed = true;
    }
  }
  // The key's request outlives event handling so that the picture is of a fully drawn frame.
  // Unlike a failed scheduled one, its failure leaves the exit code alone.
  if (!session.ScreenshotKey) return;
  session.ScreenshotKey = false;
  const std::string file = fmt::format("torvan-{}.png", frame);
  if (WriteScreenshot(file, size)) Engine::Log::Info("screenshot written to {}", file);
}

void PlayLoop::KeepSettings(Session& session, bool force) {
  // After a last resize at 10.0 s, a check at 10.5 s waits and the first one past 11.0 s saves.
  const bool settled = session.SettingsChangedAt >= 0 && NowSeconds() - session.SettingsChangedAt > SettingsDelay;
  if (!force && !settled) return;
  // Cleared before saving, so a failed write is not tried again every frame but at the next change
  // or at exit.
  session.SettingsChangedAt = -1;
  if (session.Options.SettingsFile.empty()) return;
  WindowSettings current = session.Settings;
  current.Width = std::clamp(session.Window.WindowedSize().x, WindowSettings::MinSize, WindowSettings::MaxSize);
  current.Height = std::clamp(session.Window.WindowedSize().y, WindowSettings::MinSize, WindowSettings::MaxSize);
  current.Fullscreen = session.Window.Fullscreen();
  if (Hooks.MasterVolume) {
    const float volume = Hooks.MasterVolume();
    // A NaN would pass through clamp, so a volume that is not finite leaves the last saved one in
    // place.
    if (std::isfinite(volume)) current.MasterVolume = std::clamp(volume, 0.0f, 1.0f);
  }
  std::error_code ec;
  // Equal settings are still written when the file does not exist. With the error code, a failed
  // lookup counts as absent instead of throwing.
  if (current == session.Settings && std::filesystem::exists(session.Options.SettingsFile, ec)) return;
  if (current.Save(session.Options.SettingsFile)) session.Settings = current;
}

}  // namespace EngineBackends
