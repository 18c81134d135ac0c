// Cars: 100 sports cars driven by an input timeline, against the 100-chassis raycast-vehicle
// baseline, and the share of the step that is the car logic itself.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "BenchChassis.h"
#include "BenchMain.h"
#include "Engine/Data/Asset.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputTimeline.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "Registration.h"
#include "TimelineDriver.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundDetection.h"

namespace TorvanBench {
namespace {

constexpr int CarCount = 100;

// Throttle for 3 s, brake for 2 s, weaving all the while, over and over: every phase of the
// car's step runs and the fleet never leaves the ground.
std::string Timeline() {
  std::string events;
  for (int cycle = 0; cycle < 2000; ++cycle) {
    const int t = cycle * 5;
    events += fmt::format(R"({}{{"t": {}, "set": {{"Vertical": 1, "Horizontal": 0.3}}}},)"
                          R"({{"t": {}, "set": {{"Horizontal": -0.3}}}}, {{"t": {}, "set": {{"Horizontal": 0.3}}}},)"
                          R"({{"t": {}, "set": {{"Vertical": -1, "Horizontal": 0}}}})",
                          cycle ? "," : "", t, t + 1, t + 2, t + 3);
  }
  return "{\"events\": [" + events + "]}";
}

class CarFleet {
 public:
  CarFleet() {
    Torvan::RegisterGameTypes();
    Engine::RuntimeSettings settings;
    settings.ContentRoot = TORVAN_CONTENT_DIR;
    _Runtime = std::make_unique<Engine::Runtime>(settings);
    Engine::Scene& scene = _Runtime->GetScene();
    scene.CreateObject("Ground detection").AddComponent<Torvan::GroundDetection>();
    for (int x = -1; x <= 1; ++x) {
      for (int z = -1; z <= 2; ++z) {  // 100 m tiles: one huge box would cost ray precision
        Engine::SceneObject& tile = scene.CreateObject("Ground");
        tile.GetTransform().SetPosition({100.0f * x, -0.5f, 100.0f * z});
        tile.AddComponent<Engine::BoxCollider>()->Size = {100, 1, 100};
      }
    }
    auto* sports = _Runtime->Assets().Load<Engine::Template>("templates/cars/sports");
    std::string error;
    _Timeline.Parse(Timeline(), "bench timeline", error);
    _Runtime->GetInput().AddSource(_Timeline);
    for (int i = 0; i < CarCount; ++i) {
      const glm::vec3 start{-45.0f + 10.0f * (i % 10), 0.3f, -60.0f + 12.0f * (i / 10)};
      Engine::SceneObject* car = scene.Instantiate(*sports->Root(), start, glm::quat(1, 0, 0, 0));
      auto* controller = car->GetComponent<Torvan::CarController>();
      controller->SetCarControl(car->AddComponent<TorvanApp::TimelineDriver>());
      _Cars.push_back(controller);
    }
    for (int i = 0; i < 50; ++i) _Runtime->FixedStep();  // settled on their wheels
  }
  ~CarFleet() { _Runtime->GetInput().RemoveSource(_Timeline); }

  void Step() {
    // Input is read at frame starts; a bare fixed step needs the clock the timeline follows.
    Engine::Time clock = _Runtime->GetTime();
    clock.GameTime = static_cast<float>(++_Steps) * 0.02f;
    _Runtime->GetInput().BeginFrame(clock);
    _Runtime->FixedStep();
  }
  void StepCarLogicOnly() { _Runtime->GetScene().DispatchPhysicsStep(); }

 private:
  std::unique_ptr<Engine::Runtime> _Runtime;
  Engine::InputTimeline _Timeline;
  std::vector<Torvan::CarController*> _Cars;
  int _Steps = 0;
};

void CarsWholeStep(benchmark::State& state) {
  CarFleet fleet;
  for (auto _ : state) fleet.Step();
}
BENCHMARK(CarsWholeStep);

void CarsLogicOnly(benchmark::State& state) {
  CarFleet fleet;
  for (auto _ : state) fleet.StepCarLogicOnly();
}
BENCHMARK(CarsLogicOnly);

void ChassisRaycastVehicles(benchmark::State& state) {
  RaycastVehicleFleet fleet(CarCount);
  for (auto _ : state) fleet.Step();
}
BENCHMARK(ChassisRaycastVehicles);

const bool Registered = [] {
  ReportRatio("CarsWholeStep", "ChassisRaycastVehicles",
              "physics step, 100 sports cars (car logic, wheels, physics) / 100 btRaycastVehicle chassis");
  ReportRatio("CarsLogicOnly", "CarsWholeStep", "share of the cars' step that is car and wheel logic");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
