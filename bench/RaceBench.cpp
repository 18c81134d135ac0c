// Race drivers: 225 computer-driven cars of the three templates lapping the circuit with the
// whole car logic, against the real-time budget of a 50 Hz step, and the drivers' share of it.

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>

#include "BenchMain.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Data/Asset.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Registration.h"
#include "ai/RaceAIControl.h"
#include "vehicles/CarController.h"

namespace TorvanBench {
namespace {

constexpr int CarCount = 225;
constexpr int WarmUpSteps = 150;  // 3 s: every car under way before anything is timed
constexpr int Steps = 1000;       // 20 s of racing timed, the same stretch in every benchmark

/// A race driver that adds the time its own steps take to a total kept by the field.
class TimedRaceAIControl : public Torvan::RaceAIControl {
 public:
  double* Seconds = nullptr;
  void OnPhysicsStep() override {
    const auto start = std::chrono::steady_clock::now();
    RaceAIControl::OnPhysicsStep();
    if (Seconds) *Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// The circuit without its grid, game controller or player, and 225 race cars spread evenly
// round the lap in three lanes.
class CircuitField {
 public:
  CircuitField() {
    Torvan::RegisterGameTypes();
    Engine::TypeRegistry::Instance().RegisterComponent<TimedRaceAIControl>("TimedRaceAIControl",
                                                                           Torvan::StepPhases::Drivers);
    Engine::RuntimeSettings settings;
    settings.ContentRoot = TORVAN_CONTENT_DIR;
    settings.Limits.MaxObjects = 30000;  // some 45 objects a car
    _Runtime = std::make_unique<Engine::Runtime>(settings);
    _Runtime->LoadScene("circuit");
    Engine::Scene& scene = _Runtime->GetScene();
    for (Torvan::CarController* car : scene.FindObjectsOfType<Torvan::CarController>()) car->GetSceneObject().SetActive(false);
    if (Engine::SceneObject* controller = scene.Find("GameController")) controller->SetActive(false);
    const Torvan::AIPath* path = Torvan::AIPath::FirstPath();
    auto* asset = _Runtime->Assets().Load<Torvan::GameBalance::BaseAIConfigAsset>("ai/race");
    const char* templates[] = {"templates/cars/sports", "templates/cars/hatchback", "templates/cars/pickup"};
    for (int i = 0; path && i < CarCount; ++i) {
      const Torvan::RoutePoint at = path->GetRoutePoint(path->Length() * static_cast<float>(i) / CarCount);
      const glm::vec3 right = glm::cross(at.Direction, glm::vec3(0, -1, 0));
      const glm::vec3 position = at.Position + right * (3.0f * static_cast<float>(i % 3 - 1)) + glm::vec3(0, 0.3f, 0);
      const float yaw = glm::degrees(std::atan2(at.Direction.x, at.Direction.z));
      AddCar(*_Runtime->Assets().Load<Engine::Template>(templates[i % 3]), position, yaw, asset);
    }
    for (int i = 0; i < WarmUpSteps; ++i) _Runtime->FixedStep();
  }

  void Step() { _Runtime->FixedStep(); }
  /// m/s, mean speed of the field; drivers that failed to start leave their cars standing.
  float MeanSpeed() const {
    float sum = 0;
    for (const Torvan::CarController* car : _Runtime->GetScene().FindObjectsOfType<Torvan::CarController>()) {
      sum += car->CurrentSpeed();
    }
    return _Cars ? sum / static_cast<float>(_Cars) : 0.0f;
  }
  void Frame() { _Runtime->Frame(0.02f); }
  std::size_t Cars() const { return _Cars; }
  /// s the drivers' own steps took since the last call.
  double TakeDriverSeconds() { return std::exchange(_DriverSeconds, 0.0); }

 private:
  void AddCar(Engine::Template& source, const glm::vec3& position, float yaw,
              Torvan::GameBalance::BaseAIConfigAsset* asset) {
    Engine::SceneObject* car = _Runtime->GetScene().Instantiate(*source.Root(), position, Engine::Euler(0, yaw, 0));
    if (!car) return;
    car->SetLayer(8);  // where the drivers' rays see cars, as on the circuit's own grid
    auto* controller = car->GetComponent<Torvan::CarController>();
    controller->Gearbox.AutomaticGearBox = true;  // the drivers never shift
    auto* driver = car->AddComponent<TimedRaceAIControl>();
    driver->AIConfigAsset = asset;
    driver->Seconds = &_DriverSeconds;
    ++_Cars;
  }

  double _DriverSeconds = 0;  // before the runtime: the drivers write here until it is gone
  std::unique_ptr<Engine::Runtime> _Runtime;
  std::size_t _Cars = 0;
};

void CircuitRace225Step(benchmark::State& state) {
  CircuitField field;
  if (field.Cars() != CarCount) state.SkipWithError("the circuit did not take every car");
  if (field.MeanSpeed() < 5) state.SkipWithError("the field is not under way");
  for (auto _ : state) field.Step();
  state.counters["mean_speed_m_per_s"] = field.MeanSpeed();
}
BENCHMARK(CircuitRace225Step)->Iterations(Steps)->Unit(benchmark::kMillisecond);

// Whole frames of 20 ms (one step each): the step plus every car's sound, effects, lights and
// the headless presentation.
void CircuitRace225Frame(benchmark::State& state) {
  CircuitField field;
  for (auto _ : state) field.Frame();
}
BENCHMARK(CircuitRace225Frame)->Iterations(Steps)->Unit(benchmark::kMillisecond);

// The drivers' own time within the same whole steps.
void CircuitRace225Drivers(benchmark::State& state) {
  CircuitField field;
  field.TakeDriverSeconds();
  for (auto _ : state) {
    field.Step();
    state.SetIterationTime(field.TakeDriverSeconds());
  }
}
BENCHMARK(CircuitRace225Drivers)->UseManualTime()->Iterations(Steps)->Unit(benchmark::kMillisecond);

// The real time one fixed step may take at 50 Hz.
void RealTime50HzStep(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.02);
}
BENCHMARK(RealTime50HzStep)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const bool Registered = [] {
  ReportRatio("RealTime50HzStep/iterations:1/manual_time", "CircuitRace225Step/iterations:1000",
              "225 race cars on the circuit: 20 ms of real time / one whole fixed step (times faster than real time)");
  ReportRatio("RealTime50HzStep/iterations:1/manual_time", "CircuitRace225Frame/iterations:1000",
              "225 race cars on the circuit: 20 ms / one whole 20 ms frame with effects and sound (times faster)");
  ReportRatio("CircuitRace225Drivers/iterations:1000/manual_time", "CircuitRace225Step/iterations:1000",
              "225 race cars on the circuit: share of the fixed step that is the race drivers");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
