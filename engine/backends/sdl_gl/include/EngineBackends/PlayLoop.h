#pragma once
// The frame loop of `torvan play`: events, the runtime's frame, the 3D scene, the ImGui UI,
// screenshots, developer keys and the frame-rate cap.
//
// Keys it keeps for itself: F11 and Alt+Enter toggle fullscreen, F12 writes
// "torvan-<frame>.png" into the working folder, P pauses (time scale 0, the previous scale
// comes back on resume), period runs one physics step while paused, F1 shows the developer
// overlay. Escape and every other key belong to the game.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "EngineBackends/WindowSettings.h"

union SDL_Event;
struct ImDrawList;

namespace Engine {
class Runtime;
}

namespace EngineBackends {

class GlWindow;

struct ScreenshotRequest {
  std::uint64_t Frame = 1;       ///< the frame count (1 = first frame) after whose drawing it is taken
  std::filesystem::path File;    ///< PNG to write
};

struct PlayOptions {
  std::uint64_t Frames = 0;                    ///< quit once this many frames ran; 0: until the window closes
  std::vector<ScreenshotRequest> Screenshots;  ///< taken with the UI drawn, just before the frame is shown
  float FrameDt = 0;                           ///< s of real time handed to each frame, 0..1; 0: the measured time
  std::filesystem::path SettingsFile;          ///< where the window state is written back; empty: not kept
};

struct FrameTimes {
  float FrameMs = 0;    ///< ms between the starts of the last two frames
  float PhysicsMs = 0;  ///< ms spent in the last frame's fixed steps (handlers and the world's step)
};

/// How the other frontend pieces join the loop; every hook may be left empty.
struct PlayHooks {
  /// Every SDL event, after ImGui saw it (input devices read their events here).
  std::function<void(const SDL_Event&)> OnEvent;
  /// Inside the ImGui frame: the scene's UI widgets onto `list`, `size` in ImGui units.
  std::function<void(ImDrawList& list, glm::vec2 size)> DrawUi;
  /// Inside the ImGui frame, while the F1 overlay is on.
  std::function<void(const FrameTimes&)> DrawOverlay;
  /// The master volume (0..1) to keep in the window settings when the loop ends.
  std::function<float()> MasterVolume;
};

class PlayLoop {
 public:
  PlayHooks Hooks;

  /// Runs frames on the open `window`, capped at the runtime's TargetFrameRate (read every frame;
  /// below 1: uncapped, vsync still holds the window to the display's rate), until it is closed or options.Frames ran, then writes
  /// `settings` updated with the window's size, fullscreen state and master volume to
  /// options.SettingsFile. 0 on a clean end; 1 when the renderer cannot start or a requested
  /// screenshot cannot be written (the loop still runs to its end).
  int Run(Engine::Runtime& runtime, GlWindow& window, const PlayOptions& options, WindowSettings settings);

  bool Paused() const { return _Paused; }
  bool OverlayShown() const { return _Overlay; }

 private:
  struct Session;
  void HandleEvent(Session& session, const SDL_Event& event);
  void HandleKey(Session& session, const SDL_Event& event);
  void SetPaused(Engine::Runtime& runtime, bool paused);
  void DrawFrame(Session& session);
  void TakeScreenshots(Session& session);
  void KeepSettings(Session& session, bool force);

  bool _Paused = false;
  bool _Overlay = false;
  float _ScaleBeforePause = 1;
};

}  // namespace EngineBackends
