// Physics: the engine's wheel colliders against Bullet's own raycast vehicle, same chassis; the world's
// step and its contact reports against a bare Bullet world.

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/constants.hpp>

#include "BareWorld.h"
#include "BenchChassis.h"
#include "BenchMain.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/SceneObject.h"

namespace TorvanBench {
namespace {

int FleetSize(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

template <class MakeFleet>
void StepFleet(benchmark::State& state, MakeFleet make) {
  auto fleet = make();
  for (auto _ : state) fleet->Step();
}

template <class MakeFleet>
void StepWheels(benchmark::State& state, MakeFleet make) {
  auto fleet = make();
  for (auto _ : state) fleet->StepWheelsOnly();
}

auto WheelColliders(const benchmark::State& state, int bulletSubsteps, Ground ground = Ground::Box) {
  return [=, count = FleetSize(state)] { return std::make_unique<WheelColliderFleet>(count, bulletSubsteps, ground); };
}
auto RaycastVehicles(const benchmark::State& state, Ground ground = Ground::Box) {
  return [=, count = FleetSize(state)] { return std::make_unique<RaycastVehicleFleet>(count, ground); };
}

// A whole fixed step of 100 or 225 chassis: speed control, wheels, Bullet, the world's bookkeeping.
void PhysicsStepWheelColliders(benchmark::State& state) { StepFleet(state, WheelColliders(state, 1)); }
BENCHMARK(PhysicsStepWheelColliders)->Arg(100)->Arg(225);
void PhysicsStepWheelCollidersDefaultSubsteps(benchmark::State& state) {
  StepFleet(state, WheelColliders(state, Engine::PhysicsSettings{}.Substeps));
}
BENCHMARK(PhysicsStepWheelCollidersDefaultSubsteps)->Arg(100)->Arg(225);
void PhysicsStepRaycastVehicles(benchmark::State& state) { StepFleet(state, RaycastVehicles(state)); }
BENCHMARK(PhysicsStepRaycastVehicles)->Arg(100)->Arg(225);

// The same over a triangle-mesh ground, where both sides pay Bullet's own triangle ray test.
void PhysicsStepWheelCollidersOnMesh(benchmark::State& state) { StepFleet(state, WheelColliders(state, 1, Ground::Mesh)); }
BENCHMARK(PhysicsStepWheelCollidersOnMesh)->Arg(100)->Arg(225);
void PhysicsStepRaycastVehiclesOnMesh(benchmark::State& state) { StepFleet(state, RaycastVehicles(state, Ground::Mesh)); }
BENCHMARK(PhysicsStepRaycastVehiclesOnMesh)->Arg(100)->Arg(225);

// Only the wheels' own work for the chassis: rays, suspension and tyres.
void WheelsOnlyWheelColliders(benchmark::State& state) { StepWheels(state, WheelColliders(state, 1)); }
BENCHMARK(WheelsOnlyWheelColliders)->Arg(100)->Arg(225);
void WheelsOnlyRaycastVehicles(benchmark::State& state) { StepWheels(state, RaycastVehicles(state)); }
BENCHMARK(WheelsOnlyRaycastVehicles)->Arg(100)->Arg(225);

// One wheel's step with the spin integrated in `range(0)` sub-steps.
void OneWheelStep(benchmark::State& state) {
  WheelColliderFleet fleet(1, 1);
  Engine::WheelCollider& wheel = *fleet.Wheels().front();
  const int substeps = static_cast<int>(state.range(0));
  wheel.ConfigureVehicleSubsteps(40, substeps, substeps);
  btRigidBody& body = *wheel.AttachedRigidbody()->Native();
  for (auto _ : state) {
    wheel.Simulate(Fleet::Dt);
    body.clearForces();
  }
  benchmark::DoNotOptimize(wheel.Rpm());
}
BENCHMARK(OneWheelStep)->Arg(1)->Arg(13);

// A stack of `range(0)` crates made, built into the world and torn down again: the bookkeeping
// and Bullet's broadphase grow with the count, not with its square.
void BuildAndDropStack(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine::RuntimeSettings settings;
  settings.Limits.MaxRigidbodies = count;
  for (auto _ : state) {
    Engine::Runtime runtime(settings);
    Engine::Scene& scene = runtime.GetScene();
    for (int i = 0; i < count; ++i) {
      Engine::SceneObject& crate = scene.CreateObject("Crate");
      crate.GetTransform().SetPosition({0, 0.5f + static_cast<float>(i), 0});
      crate.AddComponent<Engine::BoxCollider>();
      crate.AddComponent<Engine::Rigidbody>();
    }
    runtime.Physics().Flush();
  }
}
BENCHMARK(BuildAndDropStack)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A body of six boxes resting on a ground box, kept awake so every step does the full work.
class SixBoxBody {
 public:
  SixBoxBody() {
    Engine::Scene& scene = _Runtime.GetScene();
    Engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<Engine::BoxCollider>()->Size = {40, 1, 40};
    Engine::SceneObject& body = scene.CreateObject("Body");
    body.GetTransform().SetPosition({0, 0.5f, 0});
    for (int i = 0; i < 6; ++i) {
      Engine::SceneObject& part = scene.CreateObject("Part", &body.GetTransform());
      part.GetTransform().SetLocalPosition({static_cast<float>(i % 3) - 1, 0, static_cast<float>(i / 3) - 0.5f});
      _Boxes.push_back(part.AddComponent<Engine::BoxCollider>());
    }
    _Body = body.AddComponent<Engine::Rigidbody>();
    _Runtime.Physics().Flush();
    _Body->Native()->setActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < 50; ++i) Step();  // settle into resting contact
  }
  void Step() {
    _Runtime.Physics().FixedStep(Fleet::Dt);
    _Runtime.Physics().DeliverReports();  // else the queued reports grow for the whole run
  }
  /// Grows or shrinks the first box a little and lets the world take the new shape.
  void Reshape() {
    Engine::BoxCollider& box = *_Boxes.front();
    box.Size.x = box.Size.x == 1 ? 0.9f : 1;
    box.MarkShapeDirty();
    _Runtime.Physics().Flush();
  }
  /// Takes the first box off the body and puts it back, letting the world see each change.
  void ToggleFirst() {
    for (const bool enabled : {false, true}) {
      _Boxes.front()->SetEnabled(enabled);
      _Runtime.Physics().Flush();
    }
  }

 private:
  Engine::Runtime _Runtime;
  std::vector<Engine::BoxCollider*> _Boxes;
  Engine::Rigidbody* _Body = nullptr;
};

void StepSixBoxBody(benchmark::State& state) {
  SixBoxBody body;
  for (auto _ : state) body.Step();
}
BENCHMARK(StepSixBoxBody);

// One child of the six changes its shape (a panel bent, a part torn off).
void ReshapeOneOfSixBoxes(benchmark::State& state) {
  SixBoxBody body;
  for (auto _ : state) body.Reshape();
}
BENCHMARK(ReshapeOneOfSixBoxes);

// The same followed by a step: a rebuilt body finds its contacts again from nothing.
void ReshapeOneOfSixBoxesAndStep(benchmark::State& state) {
  SixBoxBody body;
  for (auto _ : state) {
    body.Reshape();
    body.Step();
  }
}
BENCHMARK(ReshapeOneOfSixBoxesAndStep);

// One child of the six comes off (a panel torn loose) and goes back on, so the loop is steady.
void DisableOneOfSixBoxes(benchmark::State& state) {
  SixBoxBody body;
  for (auto _ : state) body.ToggleFirst();
}
BENCHMARK(DisableOneOfSixBoxes);

// The same followed by a step, where a body taken out of the world finds its contacts again.
void DisableOneOfSixBoxesAndStep(benchmark::State& state) {
  SixBoxBody body;
  for (auto _ : state) {
    body.ToggleFirst();
    body.Step();
  }
}
BENCHMARK(DisableOneOfSixBoxesAndStep);

// A ball whose convex hull comes from a render mesh of 2,500 vertices, rolling on a ground box.
void StepDenseHullBody(benchmark::State& state) {
  Engine::Runtime runtime;
  Engine::Scene& scene = runtime.GetScene();
  Engine::SceneObject& ground = scene.CreateObject("Ground");
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<Engine::BoxCollider>()->Size = {400, 1, 400};
  Engine::Mesh mesh;
  for (int r = 0; r < 50; ++r) {
    const float theta = glm::pi<float>() * (static_cast<float>(r) + 0.5f) / 50;
    for (int s = 0; s < 50; ++s) {
      const float phi = glm::two_pi<float>() * static_cast<float>(s) / 50;
      mesh.Vertices.push_back(0.3f * glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)));
    }
  }
  Engine::SceneObject& ball = scene.CreateObject("Ball");
  ball.GetTransform().SetPosition({0, 0.3f, 0});
  auto* collider = ball.AddComponent<Engine::MeshCollider>();
  collider->SharedMesh.Reset(&mesh);
  collider->Convex = true;
  auto* body = ball.AddComponent<Engine::Rigidbody>();
  runtime.Physics().Flush();
  body->Native()->setActivationState(DISABLE_DEACTIVATION);
  body->SetVelocity({1, 0, 0});
  for (auto _ : state) runtime.Physics().FixedStep(Fleet::Dt);
}
BENCHMARK(StepDenseHullBody);
// Columns of crates resting on a floor and on each other: every step has the same few hundred
// lasting contacts, and the world turns each into a report. Awake, Bullet's own work dominates;
// asleep, Bullet keeps the contacts at little cost and the reports are most of the step.
constexpr int CrateColumns = 10;  // per side
constexpr int CrateHeight = 3;
constexpr int CrateCount = CrateColumns * CrateColumns * CrateHeight;
constexpr float CrateSpacing = 1.2f;  // m between columns: no sideways contacts
constexpr int SettleSteps = 150;      // long enough to fall asleep

glm::vec3 CrateAt(int index) {
  const int column = index / CrateHeight;
  const float x = static_cast<float>(column % CrateColumns - CrateColumns / 2) * CrateSpacing;
  const float z = static_cast<float>(column / CrateColumns - CrateColumns / 2) * CrateSpacing;
  return {x, 0.5f + static_cast<float>(index % CrateHeight), z};
}

class ContinueCounter : public Engine::Component {
 public:
  int Continues = 0;
  void OnCollisionContinue(const Engine::Collision& /*collision*/) override { ++Continues; }
};

class BeginCounter : public Engine::Component {
 public:
  int Begins = 0;
  void OnCollisionBegin(const Engine::Collision& /*collision*/) override { ++Begins; }
};

enum class CrateReceiver { None, Continues, BeginsOnly };

class CratePile {
 public:
  CratePile(CrateReceiver receiver, bool awake) {
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
    if (!registry.Find("BenchContinueCounter")) registry.RegisterComponent<ContinueCounter>("BenchContinueCounter");
    if (!registry.Find("BenchBeginCounter")) registry.RegisterComponent<BeginCounter>("BenchBeginCounter");
    Engine::Scene& scene = _Runtime.GetScene();
    Engine::SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<Engine::BoxCollider>()->Size = {40, 1, 40};
    std::vector<Engine::Rigidbody*> bodies;
    for (int i = 0; i < CrateCount; ++i) {
      Engine::SceneObject& crate = scene.CreateObject("Crate");
      crate.GetTransform().SetPosition(CrateAt(i));
      crate.AddComponent<Engine::BoxCollider>();
      bodies.push_back(crate.AddComponent<Engine::Rigidbody>());
      if (receiver == CrateReceiver::Continues) _Counters.push_back(crate.AddComponent<ContinueCounter>());
      if (receiver == CrateReceiver::BeginsOnly) crate.AddComponent<BeginCounter>();
    }
    _Runtime.Physics().Flush();
    if (awake) {
      for (Engine::Rigidbody* body : bodies) body->Native()->setActivationState(DISABLE_DEACTIVATION);
    }
    for (int i = 0; i < SettleSteps; ++i) Step();
    _Settled = Continues();
  }
  void Step() {
    _Runtime.Physics().FixedStep(Fleet::Dt);
    _Runtime.Physics().DeliverReports();
  }
  int Continues() const {
    int sum = 0;
    for (const ContinueCounter* counter : _Counters) sum += counter->Continues;
    return sum - _Settled;
  }

 private:
  Engine::Runtime _Runtime;
  std::vector<ContinueCounter*> _Counters;
  int _Settled = 0;
};

// The same crates in a bare Bullet world stepped as the engine's world steps it.
class BulletCratePile {
 public:
  explicit BulletCratePile(bool awake) {
    _World.setGravity(btVector3(0, -9.81f, 0));
    _World.getSolverInfo().m_numIterations = Engine::PhysicsSettings{}.SolverIterations;
    AddBox(btVector3(20, 0.5f, 20), btVector3(0, -0.5f, 0), 0);
    for (int i = 0; i < CrateCount; ++i) {
      const glm::vec3 at = CrateAt(i);
      btRigidBody* crate = AddBox(btVector3(0.5f, 0.5f, 0.5f), btVector3(at.x, at.y, at.z), 1);
      if (awake) crate->setActivationState(DISABLE_DEACTIVATION);
    }
    for (int i = 0; i < SettleSteps; ++i) Step();
  }
  ~BulletCratePile() {
    for (auto& body : _Bodies) _World.removeRigidBody(body.get());
  }
  void Step() {
    const int substeps = Engine::PhysicsSettings{}.Substeps;
    const float sub = Fleet::Dt / static_cast<float>(substeps);
    for (int i = 0; i < substeps; ++i) _World.stepSimulation(sub, 0, sub);
  }

 private:
  btRigidBody* AddBox(const btVector3& halfSize, const btVector3& at, float mass) {
    btCollisionShape* box = _Shapes.emplace_back(std::make_unique<btBoxShape>(halfSize)).get();
    auto compound = std::make_unique<btCompoundShape>();
    compound->addChildShape(btTransform::getIdentity(), box);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) compound->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_friction = 0.6f;
    _Shapes.push_back(std::move(compound));
    auto& body = _Bodies.emplace_back(std::make_unique<btRigidBody>(info));
    _World.addRigidBody(body.get());
    return body.get();
  }
  BareWorld _Bare;
  btDiscreteDynamicsWorld& _World = _Bare.World;
  std::vector<std::unique_ptr<btCollisionShape>> _Shapes;
  std::vector<std::unique_ptr<btRigidBody>> _Bodies;
};

void StepCrates(benchmark::State& state, CrateReceiver receiver, bool awake) {
  CratePile pile(receiver, awake);
  for (auto _ : state) pile.Step();
  if (receiver == CrateReceiver::Continues) {
    state.counters["continues/step"] = static_cast<double>(pile.Continues()) / static_cast<double>(state.iterations());
  }
}
void StepCratesBareBullet(benchmark::State& state, bool awake) {
  BulletCratePile pile(awake);
  for (auto _ : state) pile.Step();
}
BENCHMARK_CAPTURE(StepCrates, AwakeCountingContinues, CrateReceiver::Continues, true);
BENCHMARK_CAPTURE(StepCrates, AwakeCountingBeginsOnly, CrateReceiver::BeginsOnly, true);
BENCHMARK_CAPTURE(StepCrates, AwakeWithoutReceivers, CrateReceiver::None, true);
BENCHMARK_CAPTURE(StepCratesBareBullet, Awake, true);
BENCHMARK_CAPTURE(StepCrates, AsleepCountingContinues, CrateReceiver::Continues, false);
BENCHMARK_CAPTURE(StepCrates, AsleepCountingBeginsOnly, CrateReceiver::BeginsOnly, false);
BENCHMARK_CAPTURE(StepCrates, AsleepWithoutReceivers, CrateReceiver::None, false);
BENCHMARK_CAPTURE(StepCratesBareBullet, Asleep, false);

const bool Registered = [] {
  for (const char* n : {"100", "225"}) {
    const std::string count = n;
    const auto name = [&](const char* benchmark) { return std::string(benchmark) + "/" + count; };
    ReportRatio(name("PhysicsStepWheelColliders"), name("PhysicsStepRaycastVehicles"),
                "physics step, " + count + " chassis: wheel colliders / btRaycastVehicle");
    ReportRatio(name("PhysicsStepWheelCollidersDefaultSubsteps"), name("PhysicsStepRaycastVehicles"),
                count + " chassis with the world's default Bullet sub-steps / btRaycastVehicle");
    ReportRatio(name("PhysicsStepWheelCollidersOnMesh"), name("PhysicsStepRaycastVehiclesOnMesh"),
                count + " chassis on a triangle-mesh ground / btRaycastVehicle");
    ReportRatio(name("WheelsOnlyWheelColliders"), name("WheelsOnlyRaycastVehicles"),
                "wheels only, " + count + " chassis: wheel colliders / btRaycastVehicle");
  }
  ReportRatio("OneWheelStep/13", "OneWheelStep/1", "one wheel step: 13 sub-steps / 1");
  ReportRatio("BuildAndDropStack/8000", "BuildAndDropStack/1000",
              "build and drop a stack: 8000 crates / 1000 (8 is linear, 64 quadratic)");
  ReportRatio("ReshapeOneOfSixBoxes", "StepSixBoxBody", "reshape one child of a six-box body / one step of it");
  ReportRatio("ReshapeOneOfSixBoxesAndStep", "StepSixBoxBody", "reshape one child and step / step");
  ReportRatio("DisableOneOfSixBoxes", "StepSixBoxBody",
              "take one child off a six-box body and put it back / one step of it");
  ReportRatio("DisableOneOfSixBoxesAndStep", "StepSixBoxBody", "take one child off and back, and step / step");
  ReportRatio("StepDenseHullBody", "StepSixBoxBody", "step of a ball hulled from a 2,500-vertex mesh / six-box body");
  ReportRatio("StepCrates/AwakeCountingContinues", "StepCratesBareBullet/Awake",
              "300 awake crates, continues counted / bare Bullet");
  ReportRatio("StepCrates/AwakeCountingBeginsOnly", "StepCratesBareBullet/Awake",
              "300 awake crates, begins only counted / bare Bullet");
  ReportRatio("StepCrates/AwakeWithoutReceivers", "StepCratesBareBullet/Awake",
              "300 awake crates, no receivers / bare Bullet");
  ReportRatio("StepCrates/AsleepCountingContinues", "StepCratesBareBullet/Asleep",
              "300 asleep crates, continues counted / bare Bullet");
  ReportRatio("StepCrates/AsleepCountingBeginsOnly", "StepCratesBareBullet/Asleep",
              "300 asleep crates, begins only counted / bare Bullet");
  ReportRatio("StepCrates/AsleepWithoutReceivers", "StepCratesBareBullet/Asleep",
              "300 asleep crates, no receivers / bare Bullet");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
