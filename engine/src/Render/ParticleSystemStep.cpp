// The per-frame simulation and emission of a particle system.

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

void ParticleSystem::Simulate(float dt) {
  const glm::vec3 worldGravity = GetScene().GetRuntime().Physics().Settings.Gravity * GravityModifier;
  const glm::vec3 gravity = ToSpaceDirection(worldGravity) * dt;
  // Swapping the last into a dead one's place keeps the pool packed without moving the rest.
  for (std::size_t i = 0; i < _Particles.size();) {
    Particle& p = _Particles[i];
    p.Age += dt;
    if (p.Age >= p.Lifetime) {
      p = _Particles.back();
      _Particles.pop_back();
      continue;
    }
    p.Velocity += gravity;
    p.Position += p.Velocity * dt;
    ++i;
  }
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
  const float cosCone = std::cos(glm::radians(ConeAngle));
  const float cosOff = 1 - _Random.Value() * (1 - cosCone);
  const float sinOff = std::sqrt(std::max(0.0f, 1 - cosOff * cosOff));
  const float around = _Random.Value() * glm::two_pi<float>();
  const float a = sinOff * std::cos(around);
  const float b = sinOff * std::sin(around);
  const glm::vec3 local = EmitAxis == ParticleAxis::Forward ? glm::vec3(a, b, cosOff) : glm::vec3(a, cosOff, b);
  return GetTransform().Rotation() * local;
}

void ParticleSystem::EmitOne(float age, float along, const ParticleEmitParams* params) {
  if (_Particles.size() >= static_cast<std::size_t>(std::max(MaxParticles, 1))) return;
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
  _Particles.push_back(p);
}

}  // namespace Engine
