// The play command: the game in a window, with the devices, sound and UI of the frontend.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "Commands.h"
#include "ContentHash.h"
#include "DrivenCar.h"
#include "Engine/Audio/AudioWorld.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Preferences.h"
#include "Engine/Input/ActiveBindings.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputRecorder.h"
#include "Engine/Input/InputTimeline.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "EngineBackends/GlWindow.h"
#include "EngineBackends/PlayLoop.h"
#include "EngineBackends/WindowSettings.h"
#include "OptionRanges.h"
#include "Registration.h"
#include "ScriptedDrive.h"
#include "menu/CarSelector.h"
#include "vehicles/CarController.h"

#if __has_include("EngineBackends/SdlInput.h")
#include "EngineBackends/SdlInput.h"
// Set when the backend's header is found at compile time. It switches the matching member of
// Frontend and its blocks in Attach and Detach together, so a build without the backend still
// compiles and plays without that piece. The two macros below work the same way.
#define TORVAN_SDL_INPUT 1
#endif
#if __has_include("EngineBackends/OpenAlAudio.h")
#include "EngineBackends/OpenAlAudio.h"
#define TORVAN_OPENAL 1
#endif
#if __has_include("EngineBackends/ImGuiUi.h")
#include "EngineBackends/ImGuiUi.h"
#define TORVAN_IMGUI_UI 1
#endif

namespace TorvanApp {

namespace fs = std::filesystem;

namespace {

// The outer loop runs over the preferred names, so their order decides and not the order of the
// scene list: a list of "testtrack", "menu" gives "menu". Without any of the three the first
// listed scene is taken. An empty list gives "", which LoadRequestedScene then treats as a scene
// name.
std::string DefaultScene(const Engine::Runtime& runtime) {
  const auto& scenes = runtime.Scenes().Entries();
  for (const char* preferred : {"menu", "freedrive", "testtrack"}) {
    for (const auto& entry : scenes) {
      if (entry.Name == preferred) return entry.Name;
    }
  }
  return scenes.empty() ? std::string() : scenes.front().Name;
}

// --screenshot-after and --screenshot pair up in order.
bool ScreenshotRequests(const PlayOptions& options, std::vector<EngineBackends::ScreenshotRequest>& requests) {
  // Equal lengths are checked first because the loop below indexes both lists with the same i.
  if (options.ScreenshotAfter.size() != options.Screenshot.size()) {
    Engine::Log::Error("play: {} --screenshot-after frame(s) for {} --screenshot file(s); give one frame per file",
                       options.ScreenshotAfter.size(), options.Screenshot.size());
    return false;
  }
  for (std::size_t i = 0; i < options.Screenshot.size(); ++i) {
    // Requests gathered before a bad entry stay in `requests`; that does no harm, since Play
    // returns on false before using them.
    if (options.ScreenshotAfter[i] == 0) {
      Engine::Log::Error("play: --screenshot-after counts frames from 1; 0 never comes");
      return false;
    }
    requests.push_back({options.ScreenshotAfter[i], options.Screenshot[i]});
  }
  return true;
}

// The && stops at the first failure, so bad options give one error line even when both values are
// out of range.
bool ValidOptions(const PlayOptions& options) {
  return CheckPlayFrameDt(options.FrameDt) && CheckSeed(options.Seed, "play");
}

// Drives the car from the timeline, or from the devices when nothing else drives it yet (until
// the game's own player controller takes it); with a game controller a named car becomes the
// player's. False for a broken timeline or a named car that is not there.
bool ChooseDriver(Engine::Runtime& runtime, const PlayOptions& options, const std::string& drivenName,
                  Engine::InputTimeline& timeline, DrivenCar& driven) {
  // With a timeline the car is bound before DriveFromTimeline adds the input source. A failed Bind
  // therefore leaves nothing registered with the runtime, and Play can return at once.
  if (!options.Input.empty()) {
    // A scene with nothing to drive (the menu) still takes the timeline's keys and pointer.
    const bool nothingToDrive =
        drivenName.empty() && !SceneHasPlayerInput() && !runtime.GetScene().Find(DefaultDrivenCar);
    // The null car means no driver component is attached; the timeline still becomes an input
    // source.
    if (nothingToDrive) return DriveFromTimeline(runtime, timeline, options.Input, nullptr, "play");
    return driven.Bind("play") && DriveFromTimeline(runtime, timeline, options.Input, driven.Car(), "play");
  }
  // With a game controller and no car named there is nothing to bind: the controller's own choice
  // stands, and its player input reads the devices.
  if (SceneHasPlayerInput()) return drivenName.empty() || driven.Bind("play");
  Engine::SceneObject* object = runtime.GetScene().Find(drivenName.empty() ? DefaultDrivenCar : drivenName);
  auto* car = object ? object->GetComponent<Torvan::CarController>() : nullptr;
  // A car that already has a control keeps it. The check also avoids adding a second driver
  // component, because DriveFromNamedInputs adds one on each call.
  if (car && !car->CarControl()) DriveFromNamedInputs(*car);
  return true;
}

// What a replay checks and takes over.
std::map<std::string, std::string> RecordingHeader(const Engine::Runtime& runtime, const PlayOptions& options,
                                                   const std::string& drivenName) {
  // LoadTimeline demands "content", "scene" and "seed" of a recording, so dropping or renaming one
  // here makes new recordings unplayable. "mobile" is read back by the run command as exactly
  // "true". The scene is the one active at the time of the call, which is why Play builds the
  // header before the loop, where the player may move on to another scene.
  std::map<std::string, std::string> header = {{"program", fmt::format("torvan {}", ProgramVersion)},
                                               {"scene", runtime.ActiveSceneName()},
                                               {"seed", std::to_string(options.Seed)},
                                               {"content", ContentHash(options.Content)},
                                               {"mobile", options.Mobile ? "true" : "false"}};
  // Left out when no car was named: DrivenName would take even an empty "drive" header as the
  // recorded choice and refuse a replay that names a car.
  if (!drivenName.empty()) header["drive"] = drivenName;
  // The car the levels give the player, chosen before the first scene (the menu's choices replay).
  if (Torvan::CarSelector::carIndex != 0) header["car"] = std::to_string(Torvan::CarSelector::carIndex);
  return header;
}

// The other frontend pieces, each present once its backend is built.
struct Frontend {
#ifdef TORVAN_SDL_INPUT
  EngineBackends::SdlInput Devices;
#endif
#ifdef TORVAN_OPENAL
  EngineBackends::OpenAlAudio Sound;
  bool SoundOpen = false;
#endif

  // Set by Attach when it adds Devices as an input source, so that Detach removes just what was
  // added; in a replay it stays false.
  bool DevicesFeed = false;

  /// `replay`: a timeline is the only source of input, so the run repeats headless exactly.
  void Attach(Engine::Runtime& runtime, const fs::path& content, bool replay, EngineBackends::PlayHooks& hooks);
  // Call this while the runtime is alive and before the Frontend is destroyed: the runtime has
  // been handed Devices and Sound, which are members of this object.
  void Detach(Engine::Runtime& runtime);
};

void Frontend::Attach([[maybe_unused]] Engine::Runtime& runtime, [[maybe_unused]] const fs::path& content,
                      [[maybe_unused]] bool replay, EngineBackends::PlayHooks& hooks) {
#ifdef TORVAN_SDL_INPUT
  // Leaving the devices out altogether, event hook included, keeps a stray key or mouse move
  // during a replay from mixing with the timeline.
  if (!replay) {
    Devices.UseBindings(&runtime.Bindings().Current());
    Devices.AddControllerMappings(content / "input");
    runtime.GetInput().AddSource(Devices);
    DevicesFeed = true;
    // The hook captures `this`, so the Frontend must stay at one address for as long as the hooks
    // can be called. Play keeps it behind a unique_ptr that is declared before the loop and so
    // outlives it.
    hooks.OnEvent = [this](const SDL_Event& event) { Devices.HandleEvent(event); };
  }
#endif
#ifdef TORVAN_OPENAL
  // A sound device that does not open is no reason to stop: the game goes on without this system,
  // and SoundOpen tells Detach not to remove it.
  SoundOpen = Sound.Open();
  if (SoundOpen) runtime.AddSystem(Sound);
#endif
#ifdef TORVAN_IMGUI_UI
  // The scene is asked for on each call instead of being captured, so the UI follows a scene
  // change. The runtime itself is captured by reference and must outlive the hooks.
  hooks.DrawUi = [&runtime](ImDrawList& list, glm::vec2 size) { EngineBackends::DrawUi(runtime.GetScene(), list, size); };
  hooks.DrawOverlay = [&runtime](const EngineBackends::FrameTimes& times) {
    EngineBackends::DrawDeveloperOverlay(runtime, EngineBackends::FrameStats{times.FrameMs, times.PhysicsMs});
  };
#endif
  // Read through the runtime on each call, so a volume changed during play is what the loop gets.
  hooks.MasterVolume = [&runtime] { return runtime.Audio().MasterVolume(); };
}

void Frontend::Detach([[maybe_unused]] Engine::Runtime& runtime) {
#ifdef TORVAN_SDL_INPUT
  if (DevicesFeed) runtime.GetInput().RemoveSource(Devices);
#endif
#ifdef TORVAN_OPENAL
  if (SoundOpen) runtime.RemoveSystem(Sound);
#endif
}

}  // namespace

// Returns 0 or the loop's own result, 1 for content, timeline, scene, car or recording failures, 2
// for options out of range, and 3 when no window opens. The cheap checks come first, so a bad
// option is reported before a window appears.
int Play(const PlayOptions& options) {
  Torvan::RegisterGameTypes();
  EngineBackends::PlayOptions loopOptions;
  if (!ValidOptions(options) || !ScreenshotRequests(options, loopOptions.Screenshots)) return 2;
  if (!CheckContentFolder(options.Content, "play")) return 1;
  loopOptions.Frames = options.Frames;
  loopOptions.FrameDt = options.FrameDt;

  Engine::RuntimeSettings settings = SettingsFor(options.Content, options.Seed);
  settings.Mobile = options.Mobile;
  const fs::path preferences = settings.PreferencesFile.empty() ? Engine::Preferences::DefaultFile() : settings.PreferencesFile;
  // The window settings live beside the preferences file, so a run with its own preferences file
  // also gets its own window settings.
  loopOptions.SettingsFile = EngineBackends::WindowSettings::FileBeside(preferences);
  const EngineBackends::WindowSettings windowSettings = EngineBackends::WindowSettings::Load(loopOptions.SettingsFile);

  // Declared before the runtime, so it is destroyed after it; anything the runtime releases at its
  // end still finds the window open.
  EngineBackends::GlWindow window;
  std::string why;
  if (!window.Open("Torvan", windowSettings, why)) {
    Engine::Log::Info("play: {}; try `torvan run` for a headless run", why);
    return 3;
  }
  Engine::Runtime runtime(settings);
  runtime.Audio().SetMasterVolume(windowSettings.MasterVolume);
  runtime.GetInput().SetMouseAsTouch(options.Mobile);
  Engine::InputTimeline timeline;
  // The timeline is loaded before the scene because its header may name the car, which ChooseCar
  // has to set before a level starts and hands the player one.
  if (!options.Input.empty() && !LoadTimeline(timeline, options.Input, options.Content, "play")) return 1;
  ChooseCar(timeline, options.Car, "play");
  const std::string scene = options.Scene.empty() ? DefaultScene(runtime) : options.Scene;
  if (!LoadRequestedScene(runtime, scene)) return 1;
  std::string drivenName;
  if (!DrivenName(timeline, options.Driven, drivenName, "play")) return 1;
  DrivenCar driven(runtime, drivenName);
  if (!ChooseDriver(runtime, options, drivenName, timeline, driven)) return 1;
  // Added after ChooseDriver, the last step that can return early, so no failure path leaves a
  // registered system or source behind.
  runtime.AddSystem(driven);

  auto frontend = std::make_unique<Frontend>();
  EngineBackends::PlayLoop loop;
  frontend->Attach(runtime, options.Content, !options.Input.empty(), loop.Hooks);
  Engine::InputRecorder recorder;
  // Taken before the loop runs, so "scene" and "car" describe the start of the session and not
  // where the player ended up.
  const std::map<std::string, std::string> header = RecordingHeader(runtime, options, drivenName);
  if (!options.Record.empty()) runtime.GetInput().AddSource(recorder);
  int result = loop.Run(runtime, window, loopOptions, windowSettings);
  // The frontend, `driven`, the timeline and the recorder are locals declared after the runtime
  // and are destroyed before it, so each is taken out here while both sides still exist.
  frontend->Detach(runtime);
  runtime.RemoveSystem(driven);
  if (!options.Input.empty()) runtime.GetInput().RemoveSource(timeline);
  if (!options.Record.empty()) {
    runtime.GetInput().RemoveSource(recorder);
    // A recording that cannot be written turns even a normal end of the loop into exit code 1.
    if (!WriteTextFile(options.Record, recorder.ToJson(header))) result = 1;
    else Engine::Log::Info("play: {} frames recorded to {}", recorder.FrameCount(), options.Record.string());
  }
  if (options.Hash) fmt::print("state hash: {:016x}\n", runtime.Physics().StateHash());
  return result;
}

}  // namespace TorvanApp
