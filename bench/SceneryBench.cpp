// Scenery: whole headless frames of the free drive with its town (buildings, trees, lamps,
// markings) against the same level with the town switched off, so the ratio is what the props
// add to a frame: visibility of their renderers and their static colliders in the broadphase.

#include <memory>

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace {

constexpr int WarmUpFrames = 50;  // the cars settle and the racers get under way

std::unique_ptr<Engine::Runtime> FreeDrive(bool town) {
  Engine::RuntimeSettings settings;
  settings.ContentRoot = TORVAN_CONTENT_DIR;
  auto runtime = std::make_unique<Engine::Runtime>(settings);
  if (!runtime->LoadScene("freedrive")) return nullptr;
  if (Engine::SceneObject* dressing = runtime->GetScene().Find("/FreeDriveGrounds/Town")) dressing->SetActive(town);
  for (int i = 0; i < WarmUpFrames; ++i) runtime->Frame(0.02f);
  return runtime;
}

void Frames(benchmark::State& state, bool town) {
  std::unique_ptr<Engine::Runtime> runtime = FreeDrive(town);
  if (!runtime) {
    state.SkipWithError("free drive did not load");
    return;
  }
  for (auto _ : state) runtime->Frame(0.02f);
}

void FreeDriveFrameWithTown(benchmark::State& state) { Frames(state, true); }
BENCHMARK(FreeDriveFrameWithTown)->Unit(benchmark::kMillisecond);

void FreeDriveFrameWithoutTown(benchmark::State& state) { Frames(state, false); }
BENCHMARK(FreeDriveFrameWithoutTown)->Unit(benchmark::kMillisecond);

const bool Registered = [] {
  TorvanBench::ReportRatio("FreeDriveFrameWithTown", "FreeDriveFrameWithoutTown",
                           "free-drive frame with its town / without it");
  return true;
}();

}  // namespace
