// The run command: a scene headless, optionally driven by an input timeline, with telemetry.

#include <memory>

#include <fmt/format.h>

#include "Commands.h"
#include "Engine/Core/Log.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputTimeline.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "Registration.h"
#include "Telemetry.h"
#include "TimelineDriver.h"
#include "vehicles/CarController.h"

namespace TorvanApp {

namespace {

bool LoadRequestedScene(Engine::Runtime& runtime, const std::string& scene) {
  const bool byIndex = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
  return byIndex ? runtime.LoadScene(std::stoi(scene)) : runtime.LoadScene(scene);
}

Torvan::CarController* FindDrivenCar(Engine::Runtime& runtime, const std::string& name) {
  Engine::SceneObject* object = runtime.GetScene().Find(name);
  auto* car = object ? object->GetComponent<Torvan::CarController>() : nullptr;
  if (!car) Engine::Log::Error("run: scene \"{}\" has no car named \"{}\" to drive", runtime.ActiveSceneName(), name);
  return car;
}

// A timeline made for another scene would drive blind: refuse it rather than desynchronise.
bool TimelineFits(const Engine::InputTimeline& timeline, const Engine::Runtime& runtime, const RunOptions& options) {
  const auto scene = timeline.Header.find("scene");
  if (scene == timeline.Header.end() || scene->second == runtime.ActiveSceneName()) return true;
  Engine::Log::Error("run: {} was recorded on scene \"{}\", not \"{}\"", options.Input.string(), scene->second,
                     runtime.ActiveSceneName());
  return false;
}

}  // namespace

int Run(const RunOptions& options) {
  Torvan::RegisterGameTypes();
  if (!(options.FrameDt > 0) || !(options.Seconds >= 0)) {
    Engine::Log::Error("--frame-dt must be above 0 and --seconds at least 0");
    return 2;
  }
  Engine::Log::ResetCounts();
  Engine::Runtime runtime(SettingsFor(options.Content, options.Seed));
  if (!LoadRequestedScene(runtime, options.Scene)) return 1;

  Engine::InputTimeline timeline;
  std::unique_ptr<Telemetry> telemetry;
  const bool wantsCar = !options.Input.empty() || !options.Telemetry.empty() || !options.Plot.empty();
  Torvan::CarController* car = wantsCar ? FindDrivenCar(runtime, options.Driven) : nullptr;
  if (wantsCar && !car) return 1;
  if (!options.Input.empty()) {
    std::string error;
    if (!timeline.Load(options.Input, error)) {
      Engine::Log::Error("{}", error);
      return 1;
    }
    if (!TimelineFits(timeline, runtime, options)) return 1;
    runtime.GetInput().AddSource(timeline);
    car->SetCarControl(car->GetSceneObject().AddComponent<TimelineDriver>());
  }
  if (car && (!options.Telemetry.empty() || !options.Plot.empty())) {
    telemetry = std::make_unique<Telemetry>(*car);
    runtime.AddSystem(*telemetry);
  }

  const auto frames = static_cast<std::uint64_t>(options.Seconds / options.FrameDt + 0.5f);
  for (std::uint64_t i = 0; i < frames; ++i) runtime.Frame(options.FrameDt);

  const Engine::Time& time = runtime.GetTime();
  fmt::print("scene \"{}\" ran {:.2f} s headless\n", runtime.ActiveSceneName(), time.GameTime);
  fmt::print("frames: {}\nfixed steps: {}\nobjects: {}\ncomponents: {}\n", time.FrameCount, time.FixedStepCount,
             runtime.GetScene().ObjectCount(), runtime.GetScene().ComponentCount());
  if (options.Hash) fmt::print("state hash: {:016x}\n", runtime.Physics().StateHash());
  bool written = true;
  if (telemetry) {
    runtime.RemoveSystem(*telemetry);
    if (!options.Telemetry.empty()) written &= WriteTextFile(options.Telemetry, telemetry->Csv());
    if (!options.Plot.empty()) {
      written &= WriteTextFile(options.Plot, telemetry->Svg(fmt::format("{} on {}", options.Driven,
                                                                           runtime.ActiveSceneName())));
    }
  }
  if (!options.Input.empty()) runtime.GetInput().RemoveSource(timeline);
  fmt::print("error lines: {}\n", Engine::Log::ErrorCount());
  return written ? 0 : 1;
}

}  // namespace TorvanApp
