// Twenty cars hitting walls in the same fixed step: the step with every car's dent, write-back,
// normals and hull rebuild, against the real-time budget of one 50 Hz step and against a quiet
// step of the same world.

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/vec3.hpp>

#include "BenchMain.h"
#include "DenseBody.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "damage/VehicleDamageController.h"

namespace TorvanBench {
namespace {

constexpr int CarCount = 20;
constexpr int BodyCells = 40;      // 6 × 41² = 10086 vertices per body
constexpr int ColliderCells = 8;   // 6 × 9² = 486 vertices per hull
constexpr float Speed = 60 / 3.6f; // m/s
constexpr int QuietSteps = 6;      // the damage controllers take hits from 0.1 s of game time on
constexpr float Gap = 2.18f;       // m from each front to its wall: every car touches it in step 7

Engine::Mesh& AddBox(Engine::Runtime& runtime, const char* name, int cells) {
  return *static_cast<Engine::Mesh*>(runtime.Assets().Add(name, MakeDenseBox(cells)));
}

// The cars side by side, each driving into its own wall, without gravity or ground.
class CrashFleet {
 public:
  CrashFleet() {
    Engine::Mesh& body = AddBox(_Runtime, "FleetBody", BodyCells);
    Engine::Mesh& hull = AddBox(_Runtime, "FleetHull", ColliderCells);
    for (int i = 0; i < CarCount; ++i) AddCar(static_cast<float>(i) * 4.0f, body, hull);
  }
  /// Runs one whole fixed step; s it took.
  double TimedStep() {
    const auto start = std::chrono::steady_clock::now();
    _Runtime.FixedStep();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  /// Cars that have taken a hit so far.
  int Hits() const {
    return static_cast<int>(std::count_if(_Controllers.begin(), _Controllers.end(),
                                          [](const Torvan::VehicleDamageController* c) { return c->LastHitTime() > 0; }));
  }

 private:
  void AddCar(float x, Engine::Mesh& body, Engine::Mesh& hull) {
    Engine::Scene& scene = _Runtime.GetScene();
    Engine::SceneObject& car = scene.CreateObject("Car");
    car.SetActive(false);
    car.GetTransform().SetPosition({x, 0, 0});
    auto* rigidbody = car.AddComponent<Engine::Rigidbody>();
    rigidbody->Mass = 1200;
    rigidbody->UseGravity = false;
    car.AddComponent<Engine::MeshFilter>()->SharedMesh.Reset(&body);
    auto* collider = scene.CreateObject("Collision", &car.GetTransform()).AddComponent<Engine::MeshCollider>();
    collider->SharedMesh.Reset(&hull);
    collider->Convex = true;
    auto* damage = car.AddComponent<Torvan::VehicleDamageController>();
    damage->DamageDistanceCurve = Engine::Curve::Linear(0, 1, 1, 0);
    _Controllers.push_back(damage);
    car.SetActive(true);
    rigidbody->SetVelocity({0, 0, Speed});

    Engine::SceneObject& wall = scene.CreateObject("Wall");
    wall.GetTransform().SetPosition({x, 0, BodySize.z * 0.5f + Gap + 0.5f});
    wall.AddComponent<Engine::BoxCollider>()->Size = {3, 3, 1};
  }

  Engine::Runtime _Runtime;
  std::vector<const Torvan::VehicleDamageController*> _Controllers;
};

// Each iteration builds a fresh fleet and runs it untimed up to the last step short of the
// walls; that step is the quiet one, the next one is where every car hits.
void StepFleet(benchmark::State& state, bool impact) {
  for (auto _ : state) {
    CrashFleet fleet;
    for (int i = 1; i < QuietSteps; ++i) fleet.TimedStep();
    double seconds = fleet.TimedStep();
    if (fleet.Hits() != 0) state.SkipWithError("a car hit its wall before the impact step");
    if (impact) {
      seconds = fleet.TimedStep();
      if (fleet.Hits() < CarCount) state.SkipWithError("not every car hit its wall in the impact step");
    }
    state.SetIterationTime(seconds);
  }
}

void CrashFleetImpactStep(benchmark::State& state) { StepFleet(state, true); }
BENCHMARK(CrashFleetImpactStep)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void CrashFleetQuietStep(benchmark::State& state) { StepFleet(state, false); }
BENCHMARK(CrashFleetQuietStep)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The real time one fixed step may take at 50 Hz.
void FixedStepBudget50Hz(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.02);
}
BENCHMARK(FixedStepBudget50Hz)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const bool Registered = [] {
  ReportRatio("CrashFleetImpactStep/iterations:20/manual_time", "FixedStepBudget50Hz/iterations:1/manual_time",
              "the step where 20 cars (10k-vertex bodies) hit walls / 20 ms of real time");
  ReportRatio("CrashFleetImpactStep/iterations:20/manual_time", "CrashFleetQuietStep/iterations:20/manual_time",
              "the step where 20 cars hit walls / a quiet step of the same world");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
