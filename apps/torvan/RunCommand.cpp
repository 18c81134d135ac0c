// The run command: a scene headless, optionally driven by an input timeline, with telemetry and
// a recording of what the listener heard.

#include <cstdint>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "Commands.h"
#include "DriveSummary.h"
#include "DrivenCar.h"
#include "Engine/Audio/AudioCapture.h"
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

// A recorded seed wins over --seed, since the replay would drift with another one. With --seed 5,
// a header "12" gives 12, while "-1" logs an error and gives 5.
std::uint64_t RecordedSeed(const Engine::InputTimeline& timeline, std::uint64_t fallback) {
  const auto seed = timeline.Header.find("seed");
  if (seed == timeline.Header.end()) return fallback;
  // Starts as the fallback because ParseSeed leaves it untouched when the text is refused.
  std::uint64_t recorded = fallback;
  if (!ParseSeed(seed->second, recorded)) {
    Engine::Log::Error("run: the recording's seed \"{}\" is not a whole number from 0 to {}; using {}", seed->second,
                       MaxSeed, fallback);
  }
  return recorded;
}

// A timeline that lists its frames sets both the number and the length of the steps, and --seconds
// and --frame-dt have no effect on it. Otherwise equal frames fill the requested time.
void RunFrames(Engine::Runtime& runtime, const Engine::InputTimeline& timeline, const RunOptions& options) {
  if (!timeline.FrameTimes.empty()) {
    for (float dt : timeline.FrameTimes) runtime.Frame(dt);  // exactly the recorded session's frames
    return;
  }
  // Adding 0.5 before the cast rounds to the nearest frame; plain truncation could lose one when
  // the float quotient lands just below a whole number. 1 s at 0.3 s a frame is 3.33, plus 0.5 is
  // 3.83, so 3 frames. CheckRunTimes has already kept FrameDt above zero and the quotient near 3.6
  // million at most.
  const auto frames = static_cast<std::uint64_t>(options.Seconds / options.FrameDt + 0.5f);
  for (std::uint64_t i = 0; i < frames; ++i) runtime.Frame(options.FrameDt);
}

void PrintSummary(Engine::Runtime& runtime, const DriveSummary& summary, bool hash) {
  const Engine::Time& time = runtime.GetTime();
  fmt::print("scene \"{}\" ran {:.2f} s headless\n", runtime.ActiveSceneName(), time.GameTime);
  fmt::print("frames: {}\nfixed steps: {}\nobjects: {}\ncomponents: {}\n", time.FrameCount, time.FixedStepCount,
             runtime.GetScene().ObjectCount(), runtime.GetScene().ComponentCount());
  // Line() is empty when there was no car to follow, and then the line is left out.
  if (const std::string drive = summary.Line(); !drive.empty()) fmt::print("{}\n", drive);
  if (hash) fmt::print("state hash: {:016x}\n", runtime.Physics().StateHash());
}

bool WriteTelemetry(const Telemetry& telemetry, const RunOptions& options, const Torvan::CarController* car,
                    const std::string& scene) {
  bool written = true;
  // The &= does not short-circuit: a CSV that fails to write still lets the plot be tried, and
  // either failure makes the result false.
  if (!options.Telemetry.empty()) written &= WriteTextFile(options.Telemetry, telemetry.Csv());
  if (!options.Plot.empty()) {
    // The car may be gone by the end of the run, so the title falls back to the default name.
    const std::string name = car ? car->GetSceneObject().Name : std::string(DefaultDrivenCar);
    written &= WriteTextFile(options.Plot, telemetry.Svg(fmt::format("{} on {}", name, scene)));
  }
  return written;
}

}  // namespace

// Returns 2 for options out of range and 1 when the setup fails or an output file cannot be
// written. The steps run from header to runtime to scene to car to systems, each needing the one
// before it.
int Run(const RunOptions& options) {
  Torvan::RegisterGameTypes();
  if (!CheckRunTimes(options.Seconds, options.FrameDt, "run") || !CheckSeed(options.Seed, "run")) return 2;
  // Starts the count that is printed at the end, so error lines from the content check onwards
  // belong to this run.
  Engine::Log::ResetCounts();
  if (!CheckContentFolder(options.Content, "run")) return 1;
  // A recording carries the seed and platform it ran with; the replay takes them over.
  Engine::InputTimeline timeline;
  if (!options.Input.empty() && !LoadTimeline(timeline, options.Input, options.Content, "run")) return 1;
  Engine::RuntimeSettings settings = SettingsFor(options.Content, RecordedSeed(timeline, options.Seed));
  // Without a timeline the header is empty and this is false; a missing entry or any text but
  // "true" also means not mobile.
  settings.Mobile = timeline.Header.contains("mobile") && timeline.Header.at("mobile") == "true";
  Engine::Runtime runtime(settings);
  runtime.GetInput().SetMouseAsTouch(settings.Mobile);
  // Must come before the scene load, because the levels give the player the car chosen here.
  ChooseCar(timeline, options.Car, "run");
  if (!LoadRequestedScene(runtime, options.Scene)) return 1;

  const bool wantsTelemetry = !options.Telemetry.empty() || !options.Plot.empty();
  std::string drivenName;
  if (!DrivenName(timeline, options.Driven, drivenName, "run")) return 1;
  DrivenCar driven(runtime, drivenName);
  // A plain run skips Bind, so a scene without a car can still be run. Telemetry and timelines
  // need a car to report on or to drive, and there a missing one ends the run.
  if ((wantsTelemetry || !options.Input.empty()) && !driven.Bind("run")) return 1;
  if (!options.Input.empty() && !DriveFromTimeline(runtime, timeline, options.Input, driven.Car(), "run")) return 1;
  runtime.AddSystem(driven);
  std::unique_ptr<Telemetry> telemetry;
  if (wantsTelemetry) {
    telemetry = std::make_unique<Telemetry>(runtime, driven);
    runtime.AddSystem(*telemetry);
  }
  // May be null when the scene has no car; the summary then has nothing to fall back on.
  DriveSummary summary(driven.Car());
  runtime.AddSystem(summary);
  std::unique_ptr<Engine::AudioCapture> capture;
  if (!options.AudioOut.empty()) {
    capture = std::make_unique<Engine::AudioCapture>(runtime);
    runtime.AddSystem(*capture);
  }
  RunFrames(runtime, timeline, options);

  // The summary stops following the car here but keeps its totals, which PrintSummary reads next.
  runtime.RemoveSystem(summary);
  PrintSummary(runtime, summary, options.Hash);
  bool written = true;
  if (telemetry) {
    runtime.RemoveSystem(*telemetry);
    // The car is asked for before `driven` is removed, and the scene name is the one the run ended
    // in.
    written = WriteTelemetry(*telemetry, options, driven.Car(), runtime.ActiveSceneName());
  }
  if (capture) {
    runtime.RemoveSystem(*capture);
    written &= capture->WriteWav(options.AudioOut);
  }
  runtime.RemoveSystem(driven);
  if (!options.Input.empty()) runtime.GetInput().RemoveSource(timeline);
  // The count is informative: logged errors do not change the exit code, which depends on the
  // output files.
  fmt::print("error lines: {}\n", Engine::Log::ErrorCount());
  return written ? 0 : 1;
}

}  // namespace TorvanApp
