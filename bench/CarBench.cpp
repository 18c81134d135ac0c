// Cars: fleets of 100 and 225 sports cars driven by an input timeline, against the same cars on
// Bullet's raycast vehicle and the box-chassis baseline, the share of the step that is the car
// logic itself, and 100 cars each towing a car trailer against the 100 cars alone.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "BenchChassis.h"
#include "CarBaseline.h"
#include "BenchMain.h"
#include "Engine/Data/Asset.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputTimeline.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "Registration.h"
#include "TimelineDriver.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/TrailerController.h"

namespace TorvanBench {
namespace {

// DriveCycle as a timeline: every phase of the car's step runs and the fleet never leaves the
// ground.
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

// Rows far enough apart for a car with a trailer behind it.
glm::vec3 PairStart(int index, int count) {
  glm::vec3 start = CarStart(index, count);
  const float row = (start.z + 60.0f) / 12.0f;
  start.z = -60.0f + 20.0f * row;
  return start;
}

class CarFleet {
 public:
  /// `count` sports cars; with `trailer` (a template name), each tows one, coupled and closed.
  explicit CarFleet(int count, const char* trailer = nullptr) {
    Torvan::RegisterGameTypes();
    Engine::RuntimeSettings settings;
    settings.ContentRoot = TORVAN_CONTENT_DIR;
    _Runtime = std::make_unique<Engine::Runtime>(settings);
    Engine::Scene& scene = _Runtime->GetScene();
    if (trailer) scene.Limits.MaxObjects = 30000;  // a trailer adds about half a car's objects
    scene.CreateObject("Ground detection").AddComponent<Torvan::GroundDetection>();
    for (const glm::vec3& centre : GroundTiles()) {
      Engine::SceneObject& tile = scene.CreateObject("Ground");
      tile.GetTransform().SetPosition(centre);
      tile.AddComponent<Engine::BoxCollider>()->Size = {GroundTileSize, 1, GroundTileSize};
    }
    auto* sports = _Runtime->Assets().Load<Engine::Template>("templates/cars/sports");
    std::string error;
    _Timeline.Parse(Timeline(), "bench timeline", error);
    _Runtime->GetInput().AddSource(_Timeline);
    for (int i = 0; i < count; ++i) {
      const glm::vec3 start = trailer ? PairStart(i, count) : CarStart(i, count);
      Engine::SceneObject* car = scene.Instantiate(*sports->Root(), start, glm::quat(1, 0, 0, 0));
      auto* controller = car->GetComponent<Torvan::CarController>();
      controller->SetCarControl(car->AddComponent<TorvanApp::TimelineDriver>());
      _Cars.push_back(controller);
      if (trailer) AddTrailer(*controller, trailer);
    }
    for (int i = 0; i < 50; ++i) _Runtime->FixedStep();  // settled on their wheels
    if (!trailer) return;
    for (Torvan::CarController* car : _Cars) car->TryConnectDisconnectTrailer();
    for (int i = 0; i < 150; ++i) _Runtime->FixedStep();  // hitches pulled in
  }
  ~CarFleet() { _Runtime->GetInput().RemoveSource(_Timeline); }

  // Kept out of line so a profile can collect just the steps.
  [[gnu::noinline]] void Step() {
    // Input is read at frame starts; a bare fixed step needs the clock the timeline follows.
    Engine::Time clock = _Runtime->GetTime();
    clock.GameTime = static_cast<float>(++_Steps) * 0.02f;
    _Runtime->GetInput().BeginFrame(clock);
    _Runtime->FixedStep();
  }
  void StepCarLogicOnly() { _Runtime->GetScene().DispatchPhysicsStep(); }
  /// Cars towing their trailer now.
  int Towing() const {
    int towing = 0;
    for (const Torvan::CarController* car : _Cars) towing += car->ConnectedTrailer() ? 1 : 0;
    return towing;
  }

 private:
  // A trailer lined up 0.3 m behind the car's hitch, in reach of its coupling volume.
  void AddTrailer(const Torvan::CarController& car, const char* name) {
    auto* tpl = _Runtime->Assets().Load<Engine::Template>(name);
    Engine::SceneObject* trailer = _Runtime->GetScene().Instantiate(*tpl->Root(), glm::vec3(0), glm::quat(1, 0, 0, 0));
    const float hitch = trailer->GetComponent<Torvan::TrailerController>()->TrailerConnectorPosition->LocalPosition().z;
    const glm::vec3 carHitch = car.TrailerConnectorPosition->Position();
    trailer->GetTransform().SetPosition({carHitch.x, 0.2f, carHitch.z - 0.3f - hitch});
  }

  std::unique_ptr<Engine::Runtime> _Runtime;
  Engine::InputTimeline _Timeline;
  std::vector<Torvan::CarController*> _Cars;
  int _Steps = 0;
};

int Count(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void CarsWholeStep(benchmark::State& state) {
  CarFleet fleet(Count(state));
  for (auto _ : state) fleet.Step();
}
BENCHMARK(CarsWholeStep)->Arg(100)->Arg(225);

void CarTrailerPairsWholeStep(benchmark::State& state) {
  CarFleet fleet(Count(state), "templates/trailers/car");
  state.counters["towing"] = fleet.Towing();
  for (auto _ : state) fleet.Step();
}
BENCHMARK(CarTrailerPairsWholeStep)->Arg(100);

void CarsLogicOnly(benchmark::State& state) {
  CarFleet fleet(Count(state));
  for (auto _ : state) fleet.StepCarLogicOnly();
}
BENCHMARK(CarsLogicOnly)->Arg(100)->Arg(225);

// The same cars on Bullet's raycast vehicle, with the engine world's sub-steps and with one.
void SportsCarsRaycastVehicles(benchmark::State& state) {
  RaycastCarFleet fleet(Count(state), "templates/cars/sports", Engine::PhysicsSettings{}.Substeps);
  for (auto _ : state) fleet.Step();
}
BENCHMARK(SportsCarsRaycastVehicles)->Arg(100)->Arg(225);
void SportsCarsRaycastVehiclesOneSubstep(benchmark::State& state) {
  RaycastCarFleet fleet(Count(state), "templates/cars/sports", 1);
  for (auto _ : state) fleet.Step();
}
BENCHMARK(SportsCarsRaycastVehiclesOneSubstep)->Arg(100)->Arg(225);

void ChassisRaycastVehicles(benchmark::State& state) {
  RaycastVehicleFleet fleet(Count(state));
  for (auto _ : state) fleet.Step();
}
BENCHMARK(ChassisRaycastVehicles)->Arg(100)->Arg(225);

const bool Registered = [] {
  for (const char* n : {"100", "225"}) {
    const std::string count = n;
    const auto name = [&](const char* benchmark) { return std::string(benchmark) + "/" + count; };
    ReportRatio(name("CarsWholeStep"), name("SportsCarsRaycastVehicles"),
                count + " sports cars (car logic, wheels, physics) / the same on btRaycastVehicle");
    ReportRatio(name("CarsWholeStep"), name("SportsCarsRaycastVehiclesOneSubstep"),
                count + " sports cars / the same on btRaycastVehicle at 1 Bullet sub-step");
    ReportRatio(name("CarsWholeStep"), name("ChassisRaycastVehicles"),
                count + " sports cars / " + count + " btRaycastVehicle box chassis");
    ReportRatio(name("CarsLogicOnly"), name("CarsWholeStep"), count + " cars: share of the step that is car logic");
  }
  ReportRatio("CarTrailerPairsWholeStep/100", "CarsWholeStep/100", "100 cars each towing a car trailer / 100 cars alone");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
