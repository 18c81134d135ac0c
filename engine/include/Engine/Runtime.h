#pragma once
// The running engine: the live scene, its clock, assets, random source and the systems that
// step with it (physics, rendering and audio backends attach here).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Random.h"
#include "Engine/Data/AssetStore.h"
#include "Engine/Data/SceneList.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Time.h"

namespace Engine {

class ActiveBindings;
class AdsService;
class AudioWorld;
class Input;
class PhysicsWorld;
class Preferences;
class RenderWorld;
class UiEventSystem;

/// A subsystem stepped with the frame. Each hook runs at its place in the frame order.
class System {
 public:
  virtual ~System() = default;
  /// At the start of a frame, once the clock has advanced (input devices are read here).
  virtual void BeginFrame(const Time& /*time*/) {}
  /// The world's own step, after every component's physics-step handler.
  virtual void FixedStep(float /*dt*/) {}
  /// Reports gathered during the step, delivered once the world is unlocked.
  virtual void DeliverReports() {}
  /// After the frame's updates: visibility, audio playback, drawing.
  virtual void Present() {}
};

struct RuntimeSettings {
  std::filesystem::path ContentRoot = "content";
  std::uint64_t Seed = 1;
  float FixedDeltaTime = 0.02f;           ///< s
  int MaxFixedStepsPerFrame = 8;          ///< keeps a slow frame from snowballing
  std::filesystem::path PreferencesFile;  ///< empty: the user's config folder
  std::filesystem::path BindingsFile;     ///< the player's own bindings; empty: "bindings.json" beside the preferences
  bool Mobile = false;                    ///< report a mobile platform (touch controls, mobile templates)
  /// Report an iPhone player: platform services (adverts) use their iOS identifiers.
  bool IPhonePlayer = false;
  /// Graphics quality levels, lowest first; an empty list is read as the one level "Default".
  std::vector<std::string> QualityLevelNames{"Low", "Medium", "High"};
  int QualityLevel = 2;      ///< level at start, index into QualityLevelNames; out of range: the highest
  int TargetFrameRate = -1;  ///< frames per second the frontend caps at, at start; below 1: uncapped
  SceneLimits Limits;        ///< every scene's limits unless its file raises them
};

class Runtime {
 public:
  explicit Runtime(RuntimeSettings settings = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime that is alive; engine-wide look-ups (settings, preferences) go through it.
  /// nullptr when none exists.
  static Runtime* Current();

  Scene& GetScene() { return *_Scene; }
  AssetStore& Assets() { return *_Assets; }
  const SceneList& Scenes() const { return _SceneList; }
  Engine::Time& GetTime() { return _Time; }
  const Engine::Time& GetTime() const { return _Time; }
  Random& GetRandom() { return _Random; }
  Preferences& GetPreferences();
  PhysicsWorld& Physics() { return *_Physics; }
  RenderWorld& Render() { return *_Render; }
  AudioWorld& Audio() { return *_Audio; }
  Engine::Input& GetInput() { return *_Input; }
  /// The bindings the game plays with: the content's "input/bindings" (the built-in bindings
  /// when the content has none) with the player's bindings file laid over them, read on first
  /// use. Device sources and timelines apply its Current(), so a change counts from the next frame.
  ActiveBindings& Bindings();
  UiEventSystem& Ui() { return *_Ui; }
  /// The advertising facility; its provider fails every call until the game sets one.
  AdsService& Ads() { return *_Ads; }
  const RuntimeSettings& Settings() const { return _Settings; }

  /// Advances one frame of `realDeltaTime` seconds: fixed steps, updates, routines,
  /// after-updates, presentation, end-of-frame routines, destruction, then a pending scene load.
  void Frame(float realDeltaTime);
  /// One fixed step on its own, for tests and single-stepping while paused.
  void FixedStep();
  void SetTimeScale(float scale);  ///< negative or non-finite values are refused with an error line

  // ---- display settings the frontend applies ----
  /// The graphics quality level, 0..QualityLevelNames().size() - 1.
  int QualityLevel() const { return _QualityLevel; }
  /// A level outside the list is refused with one error line; the level stays.
  void SetQualityLevel(int level);
  /// Never empty.
  const std::vector<std::string>& QualityLevelNames() const { return _Settings.QualityLevelNames; }
  /// Frames per second to cap at; below 1 (conventionally -1) is uncapped.
  int TargetFrameRate() const { return _TargetFrameRate; }
  void SetTargetFrameRate(int framesPerSecond) { _TargetFrameRate = framesPerSecond; }
  /// s without input before the screen may sleep; -1 never sleeps. Desktop frontends may ignore it.
  int ScreenSleepTimeout() const { return _ScreenSleepTimeout; }
  void SetScreenSleepTimeout(int seconds) { _ScreenSleepTimeout = seconds; }

  /// Loads a scene from the scene list at the end of the current frame (at once when no frame
  /// is running). Unknown names and indices are one error line and nothing changes.
  bool LoadScene(std::string_view name);
  bool LoadScene(int index);
  /// Replaces the scene at once by one read from `document` (a scene file's contents) under the
  /// name `name`, as LoadScene does for a listed scene; `file` names it in error lines. Not for
  /// use while a frame runs: for tools and benchmarks that build a scene the list lacks.
  void LoadDocument(const std::string& name, const nlohmann::json& document, const std::string& file);
  /// The scene now loaded ("" before any) and its index in the list (-1 when not listed).
  const std::string& ActiveSceneName() const { return _ActiveScene; }
  int ActiveSceneIndex() const;

  void AddSystem(System& system);
  void RemoveSystem(System& system);

 private:
  void RunFixedStep();
  void LoadNow(const std::string& name);
  void ClearForLoad(const std::string& name);
  void ReadDocumentIntoScene(const nlohmann::json& document, const std::string& file);
  void InitDisplaySettings();

  RuntimeSettings _Settings;
  Engine::Time _Time;
  Random _Random;
  std::unique_ptr<AssetStore> _Assets;
  std::unique_ptr<PhysicsWorld> _Physics;  // before the scene: bodies unregister as the scene dies
  std::unique_ptr<RenderWorld> _Render;
  std::unique_ptr<AudioWorld> _Audio;
  std::unique_ptr<Engine::Input> _Input;
  std::unique_ptr<UiEventSystem> _Ui;
  std::unique_ptr<AdsService> _Ads;
  std::unique_ptr<Scene> _Scene;
  std::unique_ptr<Preferences> _Preferences;
  std::unique_ptr<ActiveBindings> _Bindings;
  SceneList _SceneList;
  std::vector<System*> _Systems;
  std::string _ActiveScene;
  std::string _PendingScene;
  bool _InFrame = false;
  int _QualityLevel = 0;
  int _TargetFrameRate = -1;
  int _ScreenSleepTimeout = -1;
  double _Accumulator = 0;  // double clocks keep long runs exact enough to repeat
  double _GameClock = 0;
  double _FixedClock = 0;
  double _SinceLoadClock = 0;
  Runtime* _Previous = nullptr;
};

}  // namespace Engine
