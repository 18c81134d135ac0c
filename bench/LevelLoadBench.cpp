// Level loading, as the player waits for it: from a level button's click to the level's first
// frame (the load at the end of the clicking frame, then the next frame with every first-frame
// step). Each level of the scene list, and free drive with 20 cars of the three templates, is
// loaded cold (a fresh runtime with nothing loaded) and warm (the level again in the same
// runtime, as a restart does), against reading and parsing the files the level pulls in, and
// against a 100 ms budget.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "BenchMain.h"
#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "vehicles/CarController.h"

namespace TorvanBench {
namespace {

namespace fs = std::filesystem;

constexpr float FrameDt = 1.0f / 60.0f;  // s, the headless run's frame
constexpr int BigLevelCars = 20;
constexpr int LoadIterations = 8;
constexpr int ParseIterations = 20;
const char* const CarTemplates[] = {"templates/cars/sports", "templates/cars/hatchback", "templates/cars/pickup"};

Engine::RuntimeSettings BenchSettings() {
  Engine::RuntimeSettings settings;
  settings.ContentRoot = TORVAN_CONTENT_DIR;
  // A benchmark never writes the player's own preferences or bindings.
  settings.PreferencesFile = fs::temp_directory_path() / "torvan_levelload_preferences.json";
  settings.BindingsFile = fs::temp_directory_path() / "torvan_levelload_bindings.json";
  return settings;
}

/// One level as the benchmarks load it: by its name in the scene list, or a document built here.
struct Level {
  std::string Name;
  std::string SceneAsset;   // the file the level starts from
  nlohmann::json Document;  // null: load through the scene list
};

/// Free drive with parked cars added in two rows north of the start until the level holds
/// `cars` cars (it has six of its own).
Level BigFreeDrive(Engine::Runtime& runtime, int cars) {
  Level level{fmt::format("freedrive_{}cars", cars), "scenes/freedrive", {}};
  std::string file;
  if (!runtime.Assets().ReadDocument(level.SceneAsset, level.Document, file)) return level;
  nlohmann::json& objects = level.Document["objects"];
  constexpr int OwnCars = 6;
  for (int i = 0; i < cars - OwnCars; ++i) {
    objects.push_back(
        {{"template", CarTemplates[i % 3]},
         {"name", fmt::format("Parked{}", i)},
         {"position", {-21.0f + 6.0f * static_cast<float>(i % 8), 0.2f, 15.0f + 8.0f * static_cast<float>(i / 8)}}});
  }
  return level;
}

/// s from the load to the end of the first frame.
double LoadToFirstFrame(Engine::Runtime& runtime, const Level& level) {
  const auto start = std::chrono::steady_clock::now();
  if (level.Document.is_null()) {
    runtime.LoadScene(level.Name);
  } else {
    runtime.LoadDocument(level.Name, level.Document, level.SceneAsset);
  }
  runtime.Frame(FrameDt);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void CountScene(benchmark::State& state, Engine::Runtime& runtime) {
  state.counters["objects"] = static_cast<double>(runtime.GetScene().ObjectCount());
  state.counters["components"] = static_cast<double>(runtime.GetScene().ComponentCount());
  state.counters["cars"] = static_cast<double>(runtime.GetScene().FindObjectsOfType<Torvan::CarController>().size());
}

void LoadCold(benchmark::State& state, const Level& level) {
  const int errorsBefore = Engine::Log::ErrorCount();
  for (auto _ : state) {
    auto runtime = std::make_unique<Engine::Runtime>(BenchSettings());
    state.SetIterationTime(LoadToFirstFrame(*runtime, level));
    CountScene(state, *runtime);
  }
  state.counters["error_lines"] = Engine::Log::ErrorCount() - errorsBefore;
}

void LoadWarm(benchmark::State& state, const Level& level) {
  Engine::Runtime runtime(BenchSettings());
  LoadToFirstFrame(runtime, level);
  const int errorsBefore = Engine::Log::ErrorCount();
  for (auto _ : state) state.SetIterationTime(LoadToFirstFrame(runtime, level));
  CountScene(state, runtime);
  state.counters["error_lines"] = Engine::Log::ErrorCount() - errorsBefore;
}

/// The level's own file and every content file its load pulled into the asset store.
std::vector<std::string> FilesOf(const Level& level) {
  Engine::Runtime runtime(BenchSettings());
  LoadToFirstFrame(runtime, level);
  std::vector<std::string> files{level.SceneAsset};
  for (const std::string& name : runtime.Assets().AllNames()) {
    if (name != level.SceneAsset && runtime.Assets().Find(name)) files.push_back(name);
  }
  return files;
}

void ParseFiles(benchmark::State& state, const std::vector<std::string>& files) {
  Engine::Runtime runtime(BenchSettings());
  bool read = true;
  for (auto _ : state) {
    for (const std::string& name : files) {
      nlohmann::json document;
      std::string file;
      read &= runtime.Assets().ReadDocument(name, document, file);
      benchmark::DoNotOptimize(document);
    }
  }
  if (!read) state.SkipWithError("a file of the level did not parse");
  std::uintmax_t bytes = 0;
  for (const std::string& name : files) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(runtime.Assets().Root() / (name + ".json"), ec);
    if (!ec) bytes += size;
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["kilobytes"] = static_cast<double>(bytes) / 1024.0;
}

// The load a player may wait for before the first frame of a level.
void LoadBudget100ms(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.1);
}
BENCHMARK(LoadBudget100ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void RegisterLevel(const Level& level) {
  const std::string cold = fmt::format("LevelLoadCold/{}", level.Name);
  const std::string warm = fmt::format("LevelLoadWarm/{}", level.Name);
  const std::string parse = fmt::format("LevelParseFiles/{}", level.Name);
  benchmark::RegisterBenchmark(cold.c_str(), [level](benchmark::State& s) { LoadCold(s, level); })
      ->UseManualTime()
      ->Iterations(LoadIterations)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(warm.c_str(), [level](benchmark::State& s) { LoadWarm(s, level); })
      ->UseManualTime()
      ->Iterations(LoadIterations)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(parse.c_str(), [level](benchmark::State& s) { ParseFiles(s, FilesOf(level)); })
      ->Iterations(ParseIterations)
      ->Unit(benchmark::kMillisecond);

  const std::string loads = fmt::format("/iterations:{}/manual_time", LoadIterations);
  const std::string parsed = fmt::format("{}/iterations:{}", parse, ParseIterations);
  const std::string budget = "LoadBudget100ms/iterations:1/manual_time";
  ReportRatio(cold + loads, parsed, fmt::format("{}: cold load to first frame / parsing its files", level.Name));
  ReportRatio(warm + loads, parsed,
              fmt::format("{}: warm load (restart) to first frame / parsing its files", level.Name));
  ReportRatio(cold + loads, budget, fmt::format("{}: cold load to first frame / 100 ms", level.Name));
  ReportRatio(warm + loads, budget, fmt::format("{}: warm load (restart) to first frame / 100 ms", level.Name));
}

const bool Registered = [] {
  RegisterLater([] {
    Engine::Runtime runtime(BenchSettings());
    for (const Engine::SceneList::Entry& entry : runtime.Scenes().Entries()) {
      RegisterLevel({entry.Name, entry.Asset, {}});
    }
    RegisterLevel(BigFreeDrive(runtime, BigLevelCars));
  });
  return true;
}();

}  // namespace
}  // namespace TorvanBench
