#pragma once
// What a wheel rolls on: grip, sounds and particles of one kind of ground.

#include <memory>
#include <string>

#include "Engine/Data/Asset.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {

/// One ground description, authored inside a ground component. Grounds are compared by
/// identity, never by value: two records with equal fields are different grounds. They are
/// shared (GroundConfigPtr), so a wheel, a sound or an effect that still holds one after its
/// owner was destroyed holds a live record, never a dangling one. A new record is all empty,
/// false and 0.
struct GroundConfig {
  /// Author's label, for the inspector and logs.
  std::string Caption;
  /// Rolling sound on this ground; any clip asset, none for silence.
  Engine::Handle<Engine::Asset> IdleAudioClip;
  /// Sliding (tyre squeal) sound on this ground; none for silence.
  Engine::Handle<Engine::Asset> SlipAudioClip;
  /// Particle system a rolling wheel emits into, one particle a frame; none for no particles.
  Engine::Handle<Engine::ParticleSystem> IdleParticles;
  /// Particle system a slipping wheel emits into; none for no particles.
  Engine::Handle<Engine::ParticleSystem> SlipParticles;
  /// Particle emission scales with the wheel's temperature (0..1).
  bool TemperatureDependent = false;
  /// Particle emission scales with the wheel's rim speed.
  bool SpeedDependent = false;
  /// Tyre grip factor: the friction-curve stiffness a wheel applies on this ground, >= 0
  /// (1 = the tyre as authored, 0 = no grip).
  float WheelStiffness = 0;

  void Reflect(Engine::FieldVisitor& v);
};

/// How grounds are held and passed around; identity is the pointer.
using GroundConfigPtr = std::shared_ptr<GroundConfig>;

/// Visits the record behind `config` as a field named `name`, making a fresh record first
/// when the pointer is empty, so data can always be read into it.
void VisitGroundConfig(Engine::FieldVisitor& v, const char* name, GroundConfigPtr& config);

}  // namespace Torvan
