// A particle system holding about 10,000 live particles (births and deaths balanced), aged,
// moved and handed to the render world once a frame, against a hand-written loop doing the same
// per-particle work over the same particle records.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "BenchMain.h"
#include "Engine/Core/Curve.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"

namespace {

constexpr int LiveParticles = 10000;
constexpr float FrameTime = 1.0f / 60;
constexpr float Lifetime = 1;  // s; at LiveParticles per second the pool holds LiveParticles
constexpr float GravityModifier = 0.2f;
constexpr float SizeAtBirth = 0.5f;  // times the start size, growing linearly to SizeAtDeath
constexpr float SizeAtDeath = 2;
const glm::vec4 ColorAtDeath(1, 1, 1, 0);

// The smoke system, run past one lifetime so births and deaths balance.
class Smoke {
 public:
  Smoke() {
    Engine::SceneObject& o = _Runtime.GetScene().CreateObject("Smoke");
    o.SetActive(false);
    _System = o.AddComponent<Engine::ParticleSystem>();
    _System->MaxParticles = LiveParticles + LiveParticles / 5;
    _System->RateOverTime = LiveParticles / Lifetime;
    _System->LifetimeMin = _System->LifetimeMax = Lifetime;
    _System->StartSpeedMin = 1;
    _System->StartSpeedMax = 3;
    _System->GravityModifier = GravityModifier;
    _System->SizeOverLifetime = Engine::Curve::Linear(0, SizeAtBirth, 1, SizeAtDeath);
    _System->ColorOverLifetimeEnd = ColorAtDeath;
    _System->SimulationSpace = Engine::ParticleSpace::World;
    o.SetActive(true);
    for (int frame = 0; frame < 70; ++frame) _Runtime.Frame(FrameTime);
  }
  Engine::Runtime& Runtime() { return _Runtime; }
  Engine::ParticleSystem& System() { return *_System; }

 private:
  Engine::Runtime _Runtime;
  Engine::ParticleSystem* _System = nullptr;
};

// The system's own frame work: its update and after-update, and the render world taking the
// draw, without the rest of an (otherwise empty) runtime frame.
void ParticlesSystemAlone(benchmark::State& state) {
  Smoke smoke;
  Engine::ParticleSystem& system = smoke.System();
  Engine::RenderWorld& world = smoke.Runtime().Render();
  for (auto _ : state) {
    system.OnUpdate();
    system.OnAfterUpdate();
    world.Present();
    benchmark::DoNotOptimize(world.Particles().data());
  }
  state.counters["live"] = static_cast<double>(system.ParticleCount());
}
BENCHMARK(ParticlesSystemAlone);

// The same inside a whole runtime frame (fixed steps of an empty physics world, the scene's
// dispatch, presentation).
void ParticlesWholeFrame(benchmark::State& state) {
  Smoke smoke;
  for (auto _ : state) {
    smoke.Runtime().Frame(FrameTime);
    benchmark::DoNotOptimize(smoke.Runtime().Render().Particles().data());
  }
  state.counters["live"] = static_cast<double>(smoke.System().ParticleCount());
}
BENCHMARK(ParticlesWholeFrame);

// The floor: one hand-written pass over the same records, with the smoke's settings as
// constants. A dead particle is reborn in place at the origin with one of a few fixed start
// velocities, so the pool stays full without an emitter.
void ParticlesPlainLoop(benchmark::State& state) {
  std::array<glm::vec3, 256> startVelocities;
  for (std::size_t i = 0; i < startVelocities.size(); ++i) {
    const float around = static_cast<float>(i) * 0.7f;
    startVelocities[i] = glm::vec3(0.4f * std::cos(around), 2, 0.4f * std::sin(around));
  }
  std::vector<Engine::Particle> particles(LiveParticles);
  for (int i = 0; i < LiveParticles; ++i) {
    Engine::Particle& p = particles[static_cast<std::size_t>(i)];
    p.Age = Lifetime * static_cast<float>(i) / LiveParticles;
    p.Lifetime = Lifetime;
    p.Velocity = startVelocities[static_cast<std::size_t>(i) % startVelocities.size()];
  }
  std::vector<Engine::BillboardInstance> drawn(LiveParticles);
  const glm::vec3 gravity = Engine::PhysicsSettings{}.Gravity * GravityModifier * FrameTime;
  for (auto _ : state) {
    for (std::size_t i = 0; i < particles.size(); ++i) {
      Engine::Particle& p = particles[i];
      p.Age += FrameTime;
      if (p.Age >= p.Lifetime) {
        p.Age -= p.Lifetime;
        p.Position = glm::vec3(0);
        p.Velocity = startVelocities[i % startVelocities.size()];
      }
      p.Velocity += gravity;
      p.Position += p.Velocity * FrameTime;
      const float life = std::min(p.Age / p.Lifetime, 1.0f);
      const float size = p.StartSize * (SizeAtBirth + (SizeAtDeath - SizeAtBirth) * life);
      const glm::vec4 tint = glm::vec4(1) + (ColorAtDeath - glm::vec4(1)) * life;
      drawn[i] = {p.Position, size, p.StartColor * tint};
    }
    benchmark::DoNotOptimize(drawn.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ParticlesPlainLoop);

const bool Registered = [] {
  TorvanBench::ReportRatio("ParticlesSystemAlone", "ParticlesPlainLoop",
                           "10,000 live particles: the system's update and submission / a plain loop");
  TorvanBench::ReportRatio("ParticlesWholeFrame", "ParticlesPlainLoop",
                           "10,000 live particles: a whole runtime frame / a plain loop");
  return true;
}();

}  // namespace
