#pragma once
// Wheel and collision effects of a vehicle: ground particles, pooled skid trails, impact sparks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Physics/Collision.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"

namespace Torvan {

class VehicleController;
class Wheel;

/// A collision effect for hits on some layers within a band of strength.
struct CollissionParticles {
  Engine::Handle<Engine::ParticleSystem> Particles;  ///< played at each contact point
  std::int32_t CollisionLayer = 0;                   ///< physics layer mask of the other object
  float MinMagnitudeCollision = 0;                   ///< m/s, inclusive lower bound of the strength
  float MaxMagnitudeCollision = 0;                   ///< m/s, exclusive upper bound

  void Reflect(Engine::FieldVisitor& v);
};

/// Sits on a vehicle or below it. Every frame, while the vehicle is visible, each living wheel on
/// a ground with particles emits one of them; a slipping, grounded wheel lays a skid trail taken
/// from a pool, which stays where it was laid for its lifetime once the slip ends and then goes
/// back to the pool. Hits play a collision effect chosen by layer and strength, at most one per
/// MinTimeBetweenCollisions. The effects live under a top-level holder that outlives the vehicle.
///
/// Without a VehicleController above it: one error line, and it disables itself.
class VehicleVFX : public Engine::Component {
 public:
  // ---- authored ----
  float MinTimeBetweenCollisions = 0.1f;  ///< s of game time between collision effects, 0..
  /// Played when no entry of CollisionParticlesList matches; none: nothing is played.
  Engine::Handle<Engine::ParticleSystem> DefaultCollisionParticles;
  /// First matching entry wins.
  std::vector<CollissionParticles> CollisionParticlesList;
  /// Template of one skid trail; switched off at creation and only cloned. Required.
  Engine::Handle<Engine::TrailRenderer> TrailRef;

  /// m a trail lies above the wheel's lowest point.
  static constexpr float OffsetHitHeightForTrail = 0.05f;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

  /// Starts, moves or ends `wheel`'s skid trail; a wheel not of the vehicle is ignored.
  void UpdateTrail(Wheel& wheel, bool hasSlip);
  /// A free trail from the pool (a new clone of TrailRef when none is free), placed at
  /// `startPos`, switched on and cleared; nullptr without a TrailRef.
  Engine::TrailRenderer* GetTrail(const glm::vec3& startPos);
  /// Leaves `trail` on the effects holder for its lifetime, then returns it to the pool.
  void SetTrailAsFree(Engine::TrailRenderer& trail);
  void PlayCollisionParticles(VehicleController& vehicle, const Engine::Collision& collision);
  /// The first entry matching `layer` (0..31) and `strength`, else DefaultCollisionParticles.
  Engine::ParticleSystem* GetParticlesForCollision(int layer, float strength) const;

  /// The trail each wheel of the vehicle draws now, in the order of its Wheels; absent: none.
  const std::vector<Engine::Handle<Engine::TrailRenderer>>& ActiveTrails() const { return _ActiveTrails; }
  std::size_t FreeTrailCount() const { return _FreeTrails.size(); }
  /// Trails cloned so far: the most that were alive at once.
  std::size_t TrailsMade() const { return _TrailsMade; }
  VehicleController* Vehicle() const;
  Engine::Transform* ParentForEffects() const { return _ParentForEffects.Get(); }
  /// s of game time of the last collision effect.
  float LastCollisionTime() const { return _LastCollisionTime; }

 protected:
  /// The log line and switch-off for a component that has no vehicle of its kind above it.
  void DisableWithoutVehicle();

 private:
  void EmitGroundParticle(const Wheel& wheel, float random);
  void OnCollisionStay(VehicleController& vehicle, const Engine::Collision& collision);
  void ResetAllTrails();
  void ReleaseTrail(std::size_t wheelIndex);
  Engine::Routine WaitVisibleTrail(Engine::Handle<Engine::TrailRenderer> trail);

  Engine::Handle<VehicleController> _Vehicle;
  Engine::Handle<Engine::Transform> _ParentForEffects;
  std::vector<Engine::Handle<Engine::TrailRenderer>> _ActiveTrails;
  std::deque<Engine::Handle<Engine::TrailRenderer>> _FreeTrails;
  std::size_t _TrailsMade = 0;
  float _LastCollisionTime = 0;
};

}  // namespace Torvan
