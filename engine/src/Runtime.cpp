/*
 * Owns the engine's worlds and services and drives them frame by frame. Frame turns real time into
 * scaled game time, runs the fixed steps that are due, updates the scene and lets the systems
 * present. Systems are called in the order they were added. A listed scene requested during a
 * frame is loaded at its end, once nothing is iterating over the old one. Each runtime remembers
 * the one that was current before it.
 */
#include "Engine/Runtime.h"

#include <algorithm>
#include <cmath>

#include "Engine/Audio/AudioWorld.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Preferences.h"
#include "Engine/Data/ObjectIO.h"
#include "Engine/Input/ActiveBindings.h"
#include "Engine/Input/Input.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/UI/UiEventSystem.h"

namespace Engine {

namespace {
Runtime* g_Current = nullptr;  // the engine's one registry of the live runtime
}

Runtime* Runtime::Current() { return g_Current; }

Runtime::Runtime(RuntimeSettings settings)
    : _Settings(std::move(settings)), _Random(_Settings.Seed), _Previous(g_Current) {
  // Set before the worlds are built, so code run by their constructors already finds this runtime
  // through Current().
  g_Current = this;
  // A step that is 0, negative or NaN fails the test and becomes 0.02 s, so the loop in Frame
  // takes off a positive amount each time.
  _Time.FixedDeltaTime = _Settings.FixedDeltaTime > 0 ? _Settings.FixedDeltaTime : 0.02f;
  InitDisplaySettings();
  _Assets = std::make_unique<AssetStore>(*this, _Settings.ContentRoot);
  _Physics = std::make_unique<PhysicsWorld>(*this);
  _Render = std::make_unique<RenderWorld>(*this);
  _Audio = std::make_unique<AudioWorld>(*this);
  _Input = std::make_unique<Engine::Input>();
  AddSystem(*_Input);  // first: the frame's input is in place before anything reads it
  AddSystem(*_Physics);
  AddSystem(*_Render);
  AddSystem(*_Audio);
  _Ui = std::make_unique<UiEventSystem>(*this);
  AddSystem(*_Ui);  // after input: widgets see this frame's pointers
  _Ads = std::make_unique<AdsService>(*this);
  AddSystem(*_Ads);  // after the UI: advert callbacks follow the clicks that asked for them
  _Scene = std::make_unique<Scene>(*this, true);
  _Scene->Limits = _Settings.Limits;
  // With the error code, a path that cannot be queried counts as having no scene list instead of
  // throwing.
  std::error_code ec;
  if (std::filesystem::exists(_Settings.ContentRoot / "scenes.json", ec)) _SceneList.Load(*_Assets);
}

Runtime::~Runtime() {
  _Scene.reset();  // components may still reach the runtime while they are destroyed
  _Assets.reset();
  // The list holds plain pointers, so it is emptied before the systems behind them are destroyed.
  _Systems.clear();
  _Ads.reset();  // after the scene: a card on screen is gone by now
  _Audio.reset();
  _Render.reset();
  _Ui.reset();
  _Input.reset();
  _Physics.reset();
  // Correct only when nested runtimes are destroyed in the reverse order of their creation.
  g_Current = _Previous;
}

Preferences& Runtime::GetPreferences() {
  if (!_Preferences) {
    _Preferences = std::make_unique<Preferences>(
        _Settings.PreferencesFile.empty() ? Preferences::DefaultFile() : _Settings.PreferencesFile);
  }
  return *_Preferences;
}

ActiveBindings& Runtime::Bindings() {
  if (_Bindings) return *_Bindings;
  _Bindings = std::make_unique<ActiveBindings>();
  constexpr std::string_view shippedName = "input/bindings";
  std::filesystem::path file;
  std::string error;
  std::error_code ec;
  const InputBindings* shipped = nullptr;
  // Looked for first, so Load is not tried on a file that is not there and the built-in bindings
  // step in.
  if (_Assets->ResolvePath(shippedName, file, error) && std::filesystem::is_regular_file(file, ec)) {
    shipped = _Assets->Load<InputBindings>(shippedName);
  }
  // The same choice of path as in GetPreferences, which puts the default bindings file beside the
  // preferences in use.
  const std::filesystem::path preferences =
      _Settings.PreferencesFile.empty() ? Preferences::DefaultFile() : _Settings.PreferencesFile;
  const InputBindings builtIn;
  _Bindings->Load(shipped ? *shipped : builtIn,
                  _Settings.BindingsFile.empty() ? ActiveBindings::FileBeside(preferences) : _Settings.BindingsFile);
  return *_Bindings;
}

// A scale of 0 is accepted: game time then stands still while unscaled time runs on.
void Runtime::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0) {
    Log::Error("time scale {} refused: it must be a finite number of at least 0", scale);
    return;
  }
  _Time.TimeScale = scale;
}

void Runtime::Frame(float realDeltaTime) {
  if (!std::isfinite(realDeltaTime) || realDeltaTime < 0) {
    Log::Error("frame time {} refused; the frame runs with 0", realDeltaTime);
    realDeltaTime = 0;
  }
  _InFrame = true;
  _Time.UnscaledDeltaTime = realDeltaTime;
  _Time.UnscaledTime += realDeltaTime;
  // The cap applies before the scale: with a cap of 0.1 and a scale of 2, a frame of 0.5 s gives
  // 0.2 s of game time, while UnscaledTime takes the full 0.5.
  const float scaled = std::min(realDeltaTime, _Time.MaximumDeltaTime) * _Time.TimeScale;
  ++_Time.FrameCount;
  _GameClock += scaled;
  _SinceLoadClock += scaled;
  _Time.DeltaTime = scaled;
  _Time.GameTime = static_cast<float>(_GameClock);
  _Time.TimeSinceLevelLoad = static_cast<float>(_SinceLoadClock);

  for (System* system : _Systems) system->BeginFrame(_Time);
  _Scene->RunPendingStarts();
  _Accumulator += scaled;
  int steps = 0;
  const double fixed = _Time.FixedDeltaTime;
  // The 1e-9 lets a step run when rounding leaves the sum a hair short. With steps of 0.02, a
  // frame of 0.05 s runs two and carries about 0.01 over.
  while (_Accumulator + 1e-9 >= fixed && steps < _Settings.MaxFixedStepsPerFrame) {
    RunFixedStep();
    _Accumulator -= fixed;
    ++steps;
  }
  // At the step limit no more than one step of backlog is kept, so a slow frame does not burden
  // the next ones. With a limit of 5 and steps of 0.02, 0.2 s runs 5 steps and the 0.1 left over
  // becomes 0.02.
  if (steps == _Settings.MaxFixedStepsPerFrame) _Accumulator = std::min(_Accumulator, fixed);
  // The 1e-9 above can leave the sum slightly below 0.
  _Accumulator = std::max(_Accumulator, 0.0);

  // Again, for what the fixed steps created, so that it has started before its first update.
  _Scene->RunPendingStarts();
  _Scene->DispatchUpdate();
  _Scene->ResumeRoutines(RoutineWait::Frame);
  _Scene->DispatchAfterUpdate();
  for (System* system : _Systems) system->Present();
  _Scene->ResumeRoutines(RoutineWait::EndOfFrame);
  _Scene->FlushDestroyed();
  _InFrame = false;

  if (!_PendingScene.empty()) {
    // Taken out of the member before loading, so the next frame does not load it again.
    const std::string next = std::exchange(_PendingScene, {});
    LoadNow(next);
  }
}

// For the length of the step DeltaTime and GameTime hold the fixed values, so code that reads them
// works in either kind of step. The frame's own values are put back at the end.
void Runtime::RunFixedStep() {
  const float frameDelta = _Time.DeltaTime;
  const float frameTime = _Time.GameTime;
  _Time.InFixedStep = true;
  _FixedClock += _Time.FixedDeltaTime;
  ++_Time.FixedStepCount;
  _Time.FixedTime = static_cast<float>(_FixedClock);
  _Time.DeltaTime = _Time.FixedDeltaTime;
  _Time.GameTime = _Time.FixedTime;

  _Scene->RunPendingStarts();
  _Scene->DispatchPhysicsStep();
  for (System* system : _Systems) system->FixedStep(_Time.FixedDeltaTime);
  // A loop of its own, so reports go out only after every system has stepped.
  for (System* system : _Systems) system->DeliverReports();

  _Time.InFixedStep = false;
  _Time.DeltaTime = frameDelta;
  _Time.GameTime = frameTime;
}

// One step outside Frame: the accumulator is left alone and nothing is presented. No end of frame
// follows, so it flushes destroyed objects itself.
void Runtime::FixedStep() {
  _Scene->RunPendingStarts();
  RunFixedStep();
  _Scene->FlushDestroyed();
}

bool Runtime::LoadScene(std::string_view name) {
  if (_SceneList.IndexOf(name) < 0) {
    Log::Error("scene \"{}\" is not in the scene list", name);
    return false;
  }
  if (_InFrame) {
    // Only the name is kept, and a later request in the same frame replaces it. The true returned
    // here means accepted, not loaded.
    _PendingScene = std::string(name);
  } else {
    LoadNow(std::string(name));
  }
  return true;
}

bool Runtime::LoadScene(int index) {
  const SceneList::Entry* entry = _SceneList.At(index);
  if (!entry) {
    Log::Error("scene index {} is outside the scene list (0..{})", index, static_cast<int>(_SceneList.Entries().size()) - 1);
    return false;
  }
  return LoadScene(entry->Name);
}

int Runtime::ActiveSceneIndex() const { return _SceneList.IndexOf(_ActiveScene); }

void Runtime::LoadNow(const std::string& name) {
  const SceneList::Entry* entry = _SceneList.At(_SceneList.IndexOf(name));
  if (!entry) return;
  ClearForLoad(name);
  nlohmann::json document;
  std::string file;
  // The old scene is already cleared and the new name active, so a document that cannot be read
  // leaves just the persistent objects.
  if (!_Assets->ReadDocument(entry->Asset, document, file)) return;
  ReadDocumentIntoScene(document, file);
}

// Loads at once and without the scene list; under a name the list lacks, ActiveSceneIndex is
// negative.
void Runtime::LoadDocument(const std::string& name, const nlohmann::json& document, const std::string& file) {
  ClearForLoad(name);
  ReadDocumentIntoScene(document, file);
}

void Runtime::ClearForLoad(const std::string& name) {
  _Scene->DestroyNonPersistent();
  _Scene->Limits = _Settings.Limits;  // the file read next may raise them
  _SinceLoadClock = 0;
  _Time.TimeSinceLevelLoad = 0;
  _ActiveScene = name;
}

void Runtime::ReadDocumentIntoScene(const nlohmann::json& document, const std::string& file) {
  ObjectReader reader(*_Scene, *_Assets, file);
  reader.ReadScene(document);
  reader.Finish();
}

// The place in this list decides when a system runs in each loop; adding it again does not move
// it.
void Runtime::AddSystem(System& system) {
  if (std::find(_Systems.begin(), _Systems.end(), &system) == _Systems.end()) _Systems.push_back(&system);
}

void Runtime::RemoveSystem(System& system) { std::erase(_Systems, &system); }

}  // namespace Engine
