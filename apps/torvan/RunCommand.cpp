// The run command: a scene headless, optionally driven by an input timeline, with telemetry.

#include <cstdint>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "Commands.h"
#include "DriveSummary.h"
#include "Engine/Core/Log.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputTimeline.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "OptionRanges.h"
#include "Registration.h"
#include "ScriptedDrive.h"
#include "Telemetry.h"
#include "vehicles/CarController.h"

namespace TorvanApp {

namespace {

std::uint64_t RecordedSeed(const Engine::InputTimeline& timeline, std::uint64_t fallback) {
  const auto seed = timeline.Header.find("seed");
  if (seed == timeline.Header.end()) return fallback;
  std::uint64_t recorded = fallback;
  if (!ParseSeed(seed->second, recorded)) {
    Engine::Log::Error("run: the recording's seed \"{}\" is not a whole number from 0 to {}; using {}", seed->second,
                       MaxSeed, fallback);
  }
  return recorded;
}

}  // namespace

int Run(const RunOptions& options) {
  Torvan::RegisterGameTypes();
  if (!CheckRunTimes(options.Seconds, options.FrameDt, "run") || !CheckSeed(options.Seed, "run")) return 2;
  Engine::Log::ResetCounts();
  if (!CheckContentFolder(options.Content, "run")) return 1;
  // A recording carries the seed and platform it ran with; the replay takes them over.
  Engine::InputTimeline timeline;
  if (!options.Input.empty() && !LoadTimeline(timeline, options.Input, options.Content, "run")) return 1;
  Engine::RuntimeSettings settings = SettingsFor(options.Content, RecordedSeed(timeline, options.Seed));
  settings.Mobile = timeline.Header.contains("mobile") && timeline.Header.at("mobile") == "true";
  Engine::Runtime runtime(settings);
  runtime.GetInput().SetMouseAsTouch(settings.Mobile);
  if (!LoadRequestedScene(runtime, options.Scene)) return 1;

  std::unique_ptr<Telemetry> telemetry;
  const bool wantsTelemetry = !options.Telemetry.empty() || !options.Plot.empty();
  const bool wantsCar = wantsTelemetry || (!options.Input.empty() && !SceneHasPlayerInput());
  Torvan::CarController* car = wantsCar ? FindDrivenCar(runtime, options.Driven, "run") : nullptr;
  if (wantsCar && !car) return 1;
  if (!options.Input.empty() && !DriveFromTimeline(runtime, timeline, options.Input, car, "run")) return 1;
  if (car && wantsTelemetry) {
    telemetry = std::make_unique<Telemetry>(*car);
    runtime.AddSystem(*telemetry);
  }

  DriveSummary summary(car);
  runtime.AddSystem(summary);
  if (!timeline.FrameTimes.empty()) {
    for (float dt : timeline.FrameTimes) runtime.Frame(dt);  // exactly the recorded session's frames
  } else {
    const auto frames = static_cast<std::uint64_t>(options.Seconds / options.FrameDt + 0.5f);
    for (std::uint64_t i = 0; i < frames; ++i) runtime.Frame(options.FrameDt);
  }

  const Engine::Time& time = runtime.GetTime();
  fmt::print("scene \"{}\" ran {:.2f} s headless\n", runtime.ActiveSceneName(), time.GameTime);
  fmt::print("frames: {}\nfixed steps: {}\nobjects: {}\ncomponents: {}\n", time.FrameCount, time.FixedStepCount,
             runtime.GetScene().ObjectCount(), runtime.GetScene().ComponentCount());
  runtime.RemoveSystem(summary);
  if (const std::string drive = summary.Line(); !drive.empty()) fmt::print("{}\n", drive);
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
