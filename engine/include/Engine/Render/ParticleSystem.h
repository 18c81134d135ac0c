#pragma once
// Camera-facing particles (shards, smoke, fire, sparks) simulated by the engine core every
// frame, headless too, and handed to the render world as one draw per system.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "Engine/Core/Curve.h"
#include "Engine/Core/Random.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/ParticlePool.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Scene/Component.h"

namespace Engine {

/// Where live particles are kept: moving the emitter drags Local particles along and leaves
/// World particles where they were emitted.
enum class ParticleSpace { Local, World };

template <>
struct EnumTraits<ParticleSpace> {
  static constexpr EnumMember Members[] = {{"Local", 0}, {"World", 1}};
};

/// The object's axis the emission cone opens around.
enum class ParticleAxis { Forward, Up };

template <>
struct EnumTraits<ParticleAxis> {
  static constexpr EnumMember Members[] = {{"Forward", 0}, {"Up", 1}};
};

/// A number of particles emitted at once at a time of each emission cycle.
struct ParticleBurst {
  float Time = 0;           ///< s into the cycle, 0..; at or after Duration it never fires
  std::int32_t Count = 10;  ///< particles, 0..MaxParticles (more than fit are dropped)

  void Reflect(FieldVisitor& visitor);
};

/// What one emission call may set instead of the system's own random start values. Positions
/// and velocities are world values whatever the simulation space.
struct ParticleEmitParams {
  std::optional<glm::vec3> Position;    ///< m, world; default the emitter (plus its ShapeRadius)
  std::optional<glm::vec3> Velocity;    ///< m/s, world; default along the cone at StartSpeed
  std::optional<float> StartSize;       ///< m, 0..
  std::optional<float> StartLifetime;   ///< s, 0.. (0 dies at the next update)
  std::optional<glm::vec4> StartColor;  ///< RGBA each 0..1
};

/// A fixed pool of particles emitted from the object's position. While enabled on an active
/// object it ages, moves and kills its particles each frame (OnUpdate, scaled frame time, so a
/// paused game freezes them), emits by rate and bursts while playing, and after all updates
/// submits the live ones to the render world, drawn with Material (its texture, tint and blend
/// mode; absent: soft round dots, alpha-blended). Sizes are metres, not scaled by the object.
///
/// Random start values come from the system's own sequence, seeded from the runtime's random
/// source when the system is created, so a seeded run repeats bit for bit.
///
/// Out-of-range or non-finite authored values are clamped into range with one error line: from
/// a data file as it is read (naming the file), otherwise when the system is enabled or played
/// (naming the object).
class ParticleSystem final : public Component {
 public:
  /// Stretches of the life SizeOverLifetime is sampled at, each read as a straight blend.
  static constexpr int SizeSamples = 64;
  /// SizeOverLifetime at the start of each stretch of the life and its change over the stretch.
  struct SizeTable {
    std::array<float, SizeSamples> Value{};  ///< times the start size at life i / SizeSamples
    std::array<float, SizeSamples> Step{};   ///< change of Value over the stretch to the next sample
  };

  // ---- emission ----
  std::int32_t MaxParticles = 1000;          ///< size of the pool, 1..100000; emissions beyond it are dropped
  float Duration = 5;                        ///< s of one emission cycle, 0.01..1e5
  bool Looping = true;                       ///< cycles again after Duration; otherwise emission ends there
  bool PlayOnAwake = true;                   ///< starts playing each time it is enabled
  float RateOverTime = 10;                   ///< particles per second while playing, 0..1e6
  std::vector<ParticleBurst> Bursts;         ///< fired once per cycle each
  ParticleAxis EmitAxis = ParticleAxis::Up;  ///< axis the cone opens around
  float ConeAngle = 25;   ///< degrees off the axis a particle may start moving, 0..180 (180: all round)
  float ShapeRadius = 0;  ///< m, particles start anywhere in this ball around the object, 0..1e4

  // ---- start values, drawn per particle ----
  float LifetimeMin = 5;    ///< s, 0.001..1e5
  float LifetimeMax = 5;    ///< s, LifetimeMin..1e5
  float StartSpeedMin = 5;  ///< m/s along the start direction, -1e4..1e4
  float StartSpeedMax = 5;  ///< m/s, StartSpeedMin..1e4
  float StartSize = 1;      ///< m, edge of the square, 0..1e4
  glm::vec4 StartColor{1};  ///< RGBA each 0..1, encoded like Material::Color

  // ---- over the life ----
  float GravityModifier = 0;  ///< times the physics world's gravity, -100..100
  /// Multiplies the start size over the particle's life, read at age / lifetime (0..1) from 65
  /// evenly spaced samples blended linearly; empty: 1. Negative values draw nothing.
  Curve SizeOverLifetime;
  /// Multiply the start colour at birth and at death, blended linearly in between; each 0..1.
  glm::vec4 ColorOverLifetimeStart{1};
  glm::vec4 ColorOverLifetimeEnd{1};
  ParticleSpace SimulationSpace = ParticleSpace::Local;
  Handle<Engine::Material> Material;

  void Reflect(FieldVisitor& visitor) override;
  /// Clamps the authored values; what it clamped, for the reader's error line.
  std::string OnLoaded() override { return ClampSettings(); }
  void OnCreate() override;
  /// Checks the settings, sizes the pool and plays when PlayOnAwake.
  void OnEnable() override;
  /// Stops and clears every particle: a system switched off shows nothing when it comes back.
  void OnDisable() override;
  void OnUpdate() override;
  void OnAfterUpdate() override;

  /// Starts emitting from the beginning of a cycle (bursts at time 0 fire at the next update).
  /// A system already playing keeps playing undisturbed. `withChildren` plays the systems on
  /// the object's descendants too.
  void Play(bool withChildren = true);
  /// Ends emission; particles alive keep moving until their lifetime ends.
  void Stop(bool withChildren = true);
  /// Stops and removes every particle at once.
  void Clear(bool withChildren = true);
  /// Emitting by rate and bursts: from Play until Stop, or until Duration when not looping.
  bool IsPlaying() const { return _Playing; }
  /// Playing or with particles alive.
  bool IsAlive() const { return _Playing || !_Pool.Empty(); }

  /// Emits `count` particles now with the system's random start values, playing or not.
  /// Negative counts emit nothing.
  void Emit(int count);
  /// Emits `count` particles with the set parameters in place of the random ones. Parameters
  /// with a non-finite value or a negative size or lifetime are refused (nothing is emitted),
  /// with one error line per system.
  void Emit(const ParticleEmitParams& params, int count = 1);

  /// The live particles in the simulation space, oldest emission not necessarily first.
  const ParticlePool& Pool() const { return _Pool; }
  /// A copy of them as records, for tests and tools (it allocates: not for every frame).
  std::vector<Particle> Particles() const;
  std::size_t ParticleCount() const { return _Pool.Size(); }
  /// s into the current emission cycle.
  float CycleTime() const { return _CycleTime; }

 private:
  std::vector<ParticleSystem*> WithChildren(bool withChildren);
  /// How many of `count` new particles the pool still takes.
  int RoomFor(int count) const;
  /// Clamps every authored value into range; what it changed, "" when nothing.
  std::string ClampSettings();
  void CheckSettings();
  void Reserve();
  /// Ages, moves and kills the live particles by `dt` seconds.
  void Simulate(float dt);
  /// Rate and burst emission over the cycle interval the frame covered.
  void EmitOverFrame(float dt);
  void FireBursts(float from, float to, float frameEnd, float dt);
  /// One particle born `age` seconds before the end of the frame, `along` 0..1 of the
  /// emitter's path over it (World space: a moving emitter leaves its particles behind).
  void EmitOne(float age, float along, const ParticleEmitParams* params = nullptr);
  glm::vec3 StartDirection();
  /// The emitter pose the particles are kept relative to: identity in Local space.
  glm::vec3 ToSpacePoint(const glm::vec3& world) const;
  glm::vec3 ToSpaceDirection(const glm::vec3& world) const;
  void Submit();

  /// Samples SizeOverLifetime again when it differs from the curve last sampled.
  void BakeSizeTable();

  // SizeOverLifetime sampled at evenly spaced points of the life, so each particle reads it with
  // one blend instead of a search of the keys; sampled again only when the curve changes.
  SizeTable _SizeTable;
  Curve _BakedSizeCurve;
  bool _SizeBaked = false;
  ParticlePool _Pool;                         // capacity MaxParticles once enabled
  std::vector<float> _Life;                   // each particle's age / lifetime this frame
  std::vector<float> _Size;                   // and its size, m
  Random _Random;
  glm::vec3 _LastPosition{0};  // the emitter's world position at the last update
  float _CycleTime = 0;
  float _RateDebt = 0;  // fractional particles owed by the rate
  float _CosCone = 1;    // cos ConeAngle, worked out again when the angle differs from _CosConeOf
  float _CosConeOf = std::numeric_limits<float>::quiet_NaN();
  bool _Playing = false;
  bool _HasLastPosition = false;
  bool _ReportedBadEmit = false;
};

}  // namespace Engine
