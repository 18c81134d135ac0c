/*
 * Runs a particle emitter as a scene component, with its live particles in a pool. Enabling it
 * clamps the settings and sizes the buffers, and Play starts a fresh cycle. Each update with time
 * passing moves the existing particles first, then emits new ones if the system is playing;
 * submission follows in OnAfterUpdate. Settings must be clamped before Reserve, which takes its
 * size from MaxParticles. Stop ends emission but leaves live particles to finish, while Clear
 * removes them too.
 */
#include "Engine/Render/ParticleSystem.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "RenderChecks.h"

namespace Engine {

namespace {

constexpr std::int32_t PoolLimit = 100000;

using RenderColorChecks::ClampColor;

// Fields left unset pass, since only given values can be wrong. A given size or lifetime must be
// finite and not negative; zero is accepted.
bool GoodParams(const ParticleEmitParams& p) {
  const auto nonNegative = [](const std::optional<float>& v) { return !v || (IsFinite(*v) && *v >= 0); };
  return (!p.Position || IsFinite(*p.Position)) && (!p.Velocity || IsFinite(*p.Velocity)) &&
         (!p.StartColor || (IsFinite(glm::vec3(*p.StartColor)) && IsFinite(p.StartColor->a))) &&
         nonNegative(p.StartSize) && nonNegative(p.StartLifetime);
}

}  // namespace

void ParticleBurst::Reflect(FieldVisitor& v) {
  v.Visit("Time", Time);
  v.Visit("Count", Count);
}

void ParticleSystem::Reflect(FieldVisitor& v) {
  Component::Reflect(v);
  v.Visit("MaxParticles", MaxParticles);
  v.Visit("Duration", Duration);
  v.Visit("Looping", Looping);
  v.Visit("PlayOnAwake", PlayOnAwake);
  v.Visit("RateOverTime", RateOverTime);
  v.Visit("Bursts", Bursts);
  v.Visit("EmitAxis", EmitAxis);
  v.Visit("ConeAngle", ConeAngle);
  v.Visit("ShapeRadius", ShapeRadius);
  v.Visit("LifetimeMin", LifetimeMin);
  v.Visit("LifetimeMax", LifetimeMax);
  v.Visit("StartSpeedMin", StartSpeedMin);
  v.Visit("StartSpeedMax", StartSpeedMax);
  v.Visit("StartSize", StartSize);
  v.Visit("StartColor", StartColor);
  v.Visit("GravityModifier", GravityModifier);
  v.Visit("SizeOverLifetime", SizeOverLifetime);
  v.Visit("ColorOverLifetimeStart", ColorOverLifetimeStart);
  v.Visit("ColorOverLifetimeEnd", ColorOverLifetimeEnd);
  v.Visit("SimulationSpace", SimulationSpace);
  v.Visit("Material", Material);
}

void ParticleSystem::OnCreate() {
  // A sequence of its own: how many particles other systems draw does not shift this one's.
  Random& source = GetScene().GetRuntime().GetRandom();
  // Drawn in a statement of its own because C++ does not fix which side of the | below is
  // evaluated first, and the seed must come out the same each time. The 64-bit type also makes the
  // shift by 32 valid.
  const std::uint64_t high = source.NextUInt();
  _Random.SetSeed((high << 32) | source.NextUInt());
}

void ParticleSystem::OnEnable() {
  CheckSettings();
  Reserve();
  // Starts this system only, not the ones below it.
  if (PlayOnAwake) Play(false);
}

// Also resets _Playing; otherwise Play would skip this system when it is enabled again.
void ParticleSystem::OnDisable() { Clear(false); }

void ParticleSystem::CheckSettings() {
  const std::string issues = ClampSettings();
  if (!issues.empty()) Log::Error("ParticleSystem on \"{}\": {}", GetSceneObject().Name, issues);
}

// Brings the settings into range in place and gathers the problems into one string, so that
// CheckSettings can log them as a single error.
std::string ParticleSystem::ClampSettings() {
  std::string issues;
  MaxParticles = RenderChecks::Clamped(MaxParticles, 1, PoolLimit, "MaxParticles", issues);
  Duration = RenderChecks::Clamped(Duration, 0.01f, 1e5f, "Duration", issues);
  RateOverTime = RenderChecks::Clamped(RateOverTime, 0.0f, 1e6f, "RateOverTime", issues);
  for (ParticleBurst& burst : Bursts) {
    burst.Time = RenderChecks::Clamped(burst.Time, 0.0f, 1e5f, "Bursts.Time", issues);
    burst.Count = RenderChecks::Clamped(burst.Count, 0, PoolLimit, "Bursts.Count", issues);
  }
  ConeAngle = RenderChecks::Clamped(ConeAngle, 0.0f, 180.0f, "ConeAngle", issues);
  ShapeRadius = RenderChecks::Clamped(ShapeRadius, 0.0f, 1e4f, "ShapeRadius", issues);
  LifetimeMin = RenderChecks::Clamped(LifetimeMin, 0.001f, 1e5f, "LifetimeMin", issues);
  // The lower bound is the LifetimeMin just clamped, so this must follow it: a minimum of 2 with a
  // maximum of 1 ends as 2 and 2. The speed pair below works the same way.
  LifetimeMax = RenderChecks::Clamped(LifetimeMax, LifetimeMin, 1e5f, "LifetimeMax", issues);
  // Negative speeds are allowed.
  StartSpeedMin = RenderChecks::Clamped(StartSpeedMin, -1e4f, 1e4f, "StartSpeedMin", issues);
  StartSpeedMax = RenderChecks::Clamped(StartSpeedMax, StartSpeedMin, 1e4f, "StartSpeedMax", issues);
  StartSize = RenderChecks::Clamped(StartSize, 0.0f, 1e4f, "StartSize", issues);
  ClampColor(StartColor, "StartColor", issues);
  GravityModifier = RenderChecks::Clamped(GravityModifier, -100.0f, 100.0f, "GravityModifier", issues);
  ClampColor(ColorOverLifetimeStart, "ColorOverLifetimeStart", issues);
  ClampColor(ColorOverLifetimeEnd, "ColorOverLifetimeEnd", issues);
  return issues;
}

void ParticleSystem::Reserve() {
  // A negative MaxParticles would turn into a huge size here, which is why callers run
  // CheckSettings first.
  const auto capacity = static_cast<std::size_t>(MaxParticles);
  _Pool.Reserve(capacity);
  // These two buffers only grow, so after MaxParticles is lowered they can be longer than the
  // pool; their size does not tell how many particles live.
  if (_Life.size() < capacity) _Life.resize(capacity);
  if (_Size.size() < capacity) _Size.resize(capacity);
}

// Returns copies in pool order, so changing them does not affect the system.
std::vector<Particle> ParticleSystem::Particles() const {
  std::vector<Particle> particles;
  particles.reserve(_Pool.Size());
  for (std::size_t i = 0; i < _Pool.Size(); ++i) particles.push_back(_Pool.Get(i));
  return particles;
}

std::vector<ParticleSystem*> ParticleSystem::WithChildren(bool withChildren) {
  if (!withChildren) return {this};
  return GetComponentsInChildren<ParticleSystem>();
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* system : WithChildren(withChildren)) {
    // A system already playing keeps its cycle. One that is restarted keeps the particles still
    // alive, as the pool is not cleared here.
    if (system->_Playing) continue;
    system->CheckSettings();
    system->Reserve();
    system->_Playing = true;
    system->_CycleTime = 0;
    system->_RateDebt = 0;
    system->_HasLastPosition = false;  // a system moved and played starts where it now is
  }
}

void ParticleSystem::Stop(bool withChildren) {
  // OnUpdate goes on simulating until the pool is empty.
  for (ParticleSystem* system : WithChildren(withChildren)) system->_Playing = false;
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* system : WithChildren(withChildren)) {
    system->_Playing = false;
    system->_Pool.Clear();
  }
}

// Limits a request to the free places: with MaxParticles 100 and 97 alive, a request for 10 gives
// 3. The subtraction is signed because MaxParticles may have been lowered below the number alive;
// that gives 0, as does a negative count.
int ParticleSystem::RoomFor(int count) const {
  const auto free = static_cast<std::ptrdiff_t>(std::max(MaxParticles, 1)) - static_cast<std::ptrdiff_t>(_Pool.Size());
  return static_cast<int>(std::clamp<std::ptrdiff_t>(count, 0, std::max<std::ptrdiff_t>(free, 0)));
}

void ParticleSystem::Emit(int count) {
  // The room is worked out once, before the loop, so the particles being added do not reduce it a
  // second time.
  for (int i = RoomFor(count); i > 0; --i) EmitOne(0, 1);
}

// Bad parameters refuse the whole call, and only the first refusal is logged, so a caller
// repeating it every frame does not flood the log. The system need not be playing.
void ParticleSystem::Emit(const ParticleEmitParams& params, int count) {
  if (!GoodParams(params)) {
    if (!_ReportedBadEmit) {
      Log::Error("ParticleSystem on \"{}\": emission refused: non-finite value or negative size or lifetime",
                 GetSceneObject().Name);
    }
    _ReportedBadEmit = true;
    return;
  }
  for (int i = RoomFor(count); i > 0; --i) EmitOne(0, 1, &params);
}

void ParticleSystem::OnUpdate() {
  // Most of a car's systems wait idle: nothing to move and no path to emit along. One told to
  // emit next starts where it then is, as one that is played again does.
  if (!_Playing && _Pool.Empty()) {
    _HasLastPosition = false;
    return;
  }
  const float dt = GetScene().GetRuntime().GetTime().DeltaTime;
  if (dt > 0) {
    Simulate(dt);
    // Emission comes after Simulate, so that pass does not move the particles born in this frame.
    if (_Playing) EmitOverFrame(dt);
  }
  // Stored after emission, which can therefore still use the position from the previous update. It
  // is stored even when no time has passed.
  _LastPosition = GetTransform().Position();
  _HasLastPosition = true;
}

void ParticleSystem::OnAfterUpdate() { Submit(); }

// Undoes the position first, then the rotation; scale is ignored. For an unrotated system at (5,
// 0, 0), the world point (7, 1, 0) becomes (2, 1, 0).
glm::vec3 ParticleSystem::ToSpacePoint(const glm::vec3& world) const {
  if (SimulationSpace == ParticleSpace::World) return world;
  const Transform& t = GetTransform();
  return glm::inverse(t.Rotation()) * (world - t.Position());
}

// A direction has no place, so only the rotation is undone.
glm::vec3 ParticleSystem::ToSpaceDirection(const glm::vec3& world) const {
  if (SimulationSpace == ParticleSpace::World) return world;
  return glm::inverse(GetTransform().Rotation()) * world;
}

}  // namespace Engine
