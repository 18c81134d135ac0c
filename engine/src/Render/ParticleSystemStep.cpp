// The per-frame simulation and emission of a particle system.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

namespace {

// One value of every particle moved on by a constant step: the loop the compiler runs several
// particles at a time.
void AddToAll(std::vector<float>& values, float step) {
  for (float& v : values) v += step;
}

// One axis of every particle: the velocity takes the gravity step, the position the velocity's.
// Without gravity along the axis the velocity stays as it is.
void MoveAll(std::vector<float>& positions, std::vector<float>& velocities, float gravityStep, float dt) {
  float* p = positions.data();
  float* v = velocities.data();
  const std::size_t count = positions.size();
  if (gravityStep != 0) {
    for (std::size_t i = 0; i < count; ++i) {
      v[i] += gravityStep;
      p[i] += v[i] * dt;
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) p[i] += v[i] * dt;
}

// The first particle from `from` on whose age has reached its lifetime; `count` when none has.
// Most live on, so blocks of them are passed over with one test the compiler runs across the
// block at once.
std::size_t FirstDead(const ParticlePool& pool, std::size_t from) {
  constexpr std::size_t Block = 16;
  const float* age = pool.Age.data();
  const float* lifetime = pool.Lifetime.data();
  const std::size_t count = pool.Size();
  std::size_t i = from;
  for (; i + Block <= count; i += Block) {
    int dead = 0;
    for (std::size_t j = 0; j < Block; ++j) dead |= static_cast<int>(!(age[i + j] < lifetime[i + j]));
    if (dead != 0) break;
  }
  for (; i < count; ++i) {
    if (!(age[i] < lifetime[i])) return i;
  }
  return count;
}

}  // namespace

void ParticleSystem::Simulate(float dt) {
  const glm::vec3 worldGravity = GetScene().GetRuntime().Physics().Settings.Gravity * GravityModifier;
  const glm::vec3 gravity = ToSpaceDirection(worldGravity) * dt;
  // Everyone moves first, the dead included, so the passes have no branch; the few deaths of a
  // frame are then found by a pass that only reads.
  AddToAll(_Pool.Age, dt);
  MoveAll(_Pool.PositionX, _Pool.VelocityX, gravity.x, dt);
  MoveAll(_Pool.PositionY, _Pool.VelocityY, gravity.y, dt);
  MoveAll(_Pool.PositionZ, _Pool.VelocityZ, gravity.z, dt);
  // Swapping the last into a dead one's place keeps the pool packed without moving the rest.
  for (std::size_t i = FirstDead(_Pool, 0); i < _Pool.Size(); i = FirstDead(_Pool, i)) _Pool.SwapRemove(i);
}

void ParticleSystem::EmitOverFrame(float dt) {
  // The frame covers [_CycleTime, _CycleTime + dt) of the cycle, wrapping or ending at Duration.
  float elapsed = 0;
  while (elapsed < dt) {
    // Decided once, so a sliver of the cycle left over by rounding cannot stall the loop.
    const bool reachesEnd = dt - elapsed >= Duration - _CycleTime;
    const float segment = reachesEnd ? Duration - _CycleTime : dt - elapsed;
    const float from = _CycleTime;
    const float to = reachesEnd ? Duration : from + segment;
    FireBursts(from, to, elapsed - from, dt);
    _RateDebt += RateOverTime * segment;
    // A whole particle owed but for rounding is due now, so rate × time comes out exact.
    const auto owed = static_cast<int>(_RateDebt + 1e-4f);
    _RateDebt -= static_cast<float>(owed);
    for (int i = 1; i <= owed; ++i) {
      const float bornAt = elapsed + segment * static_cast<float>(i) / static_cast<float>(owed);
      EmitOne(dt - bornAt, bornAt / dt);
    }
    elapsed = reachesEnd ? elapsed + segment : dt;
    _CycleTime = reachesEnd ? 0 : to;
    if (reachesEnd && !Looping) {
      _Playing = false;
      return;
    }
  }
}

void ParticleSystem::FireBursts(float from, float to, float cycleToFrame, float dt) {
  for (const ParticleBurst& burst : Bursts) {
    if (burst.Time < from || burst.Time >= to) continue;
    const float bornAt = burst.Time + cycleToFrame;  // s into the frame
    for (std::int32_t i = 0; i < burst.Count; ++i) EmitOne(dt - bornAt, bornAt / dt);
  }
}

glm::vec3 ParticleSystem::StartDirection() {
  // Uniform over the cap of the cone: cos of the angle off the axis uniform in [cos cone, 1].
  if (!(_CosConeOf == ConeAngle)) {
    _CosCone = std::cos(glm::radians(ConeAngle));
    _CosConeOf = ConeAngle;
  }
  const float cosCone = _CosCone;
  const float cosOff = 1 - _Random.Value() * (1 - cosCone);
  const float sinOff = std::sqrt(std::max(0.0f, 1 - cosOff * cosOff));
  const float around = _Random.Value() * glm::two_pi<float>();
  const float a = sinOff * std::cos(around);
  const float b = sinOff * std::sin(around);
  const glm::vec3 local = EmitAxis == ParticleAxis::Forward ? glm::vec3(a, b, cosOff) : glm::vec3(a, cosOff, b);
  return GetTransform().Rotation() * local;
}

void ParticleSystem::EmitOne(float age, float along, const ParticleEmitParams* params) {
  if (_Pool.Size() >= static_cast<std::size_t>(std::max(MaxParticles, 1))) return;
  const Transform& t = GetTransform();
  const glm::vec3 now = t.Position();
  Particle p;
  p.Age = std::max(age, 0.0f);
  p.Lifetime = params && params->StartLifetime ? *params->StartLifetime : _Random.Range(LifetimeMin, LifetimeMax);
  p.StartSize = params && params->StartSize ? *params->StartSize : StartSize;
  p.StartColor = params && params->StartColor ? *params->StartColor : StartColor;
  glm::vec3 velocity;
  if (params && params->Velocity) {
    velocity = *params->Velocity;
  } else {
    const float speed = _Random.Range(StartSpeedMin, StartSpeedMax);
    velocity = StartDirection() * speed;
  }
  glm::vec3 position;
  if (params && params->Position) {
    position = *params->Position;
  } else {
    // Local particles ride with the emitter, so only World ones are spread along its path.
    const bool spread = SimulationSpace == ParticleSpace::World && _HasLastPosition;
    position = spread ? _LastPosition + (now - _LastPosition) * std::clamp(along, 0.0f, 1.0f) : now;
    if (ShapeRadius > 0) position += _Random.InsideUnitSphere() * ShapeRadius;
  }
  // Born before the end of the frame: it has moved for `age` seconds already.
  position += velocity * p.Age;
  p.Position = ToSpacePoint(position);
  p.Velocity = ToSpaceDirection(velocity);
  _Pool.Add(p);
}

}  // namespace Engine
