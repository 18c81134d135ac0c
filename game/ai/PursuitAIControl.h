#pragma once
// The pursuit driver: parked until it sees the player's car, then chases it to the end.

#include <cstdint>

#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Gizmos.h"
#include "Engine/Scene/Handle.h"
#include "ai/AIConfigs.h"
#include "ai/BaseAIControl.h"

namespace Torvan {

/// Waits on its hand brake until the target comes within VisibilityAreaIgnoreObstacle (seen
/// through anything, in any direction) or a sight ray, cast every HitDellayTime, finds it ahead
/// and unobstructed within VisibilityArea. From then on it chases for the rest of its life: it
/// steers at the target's position plus its velocity × (OffsetToTargetPoint +
/// SpeedFactorToTargetPoint) s and picks its speed from the angle to a point predicted
/// (OffsetTurnPrediction + SpeedFactorToTurnPrediction) s ahead, slowing to MinSpeed while the
/// target lies behind it. Stuck, it reverses with its pedal total, or has the car reset when stuck
/// again too soon.
///
/// Start-up: the base's (see BaseAIControl); then, without TargetRB, the rigid body of the first
/// object tagged "Player" other than its own ("Player tag'ine sahip bir nesne bulunamadı." when
/// there is none, "Player tag'ine sahip nesnede Rigidbody component'i bulunamadı." when it has no
/// body); PursuitAIConfig from the asset when it is a PursuitAIConfigAsset, otherwise defaults.
/// Without a target it stays parked.
class PursuitAIControl : public BaseAIControl, public Engine::IGizmoSource {
 public:
  // ---- authored ----
  /// The body chased; the "Player" object's when left empty.
  Engine::Handle<Engine::Rigidbody> TargetRB;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnPhysicsStep() override;
  /// Selected: a line to TargetPoint and a 0.5 m sphere there.
  void DrawGizmos(Engine::GizmoSink& sink, bool selected) const override;

  /// The pursuit record in use: the asset's, or defaults.
  const Torvan::PursuitAIConfig& PursuitAIConfig() const;
  std::int32_t ObstacleHitMask() const { return PursuitAIConfig().ObstacleHitMask; }
  float HitPointHeight() const { return PursuitAIConfig().HitPointHeight; }
  float VisibilityArea() const { return PursuitAIConfig().VisibilityArea; }
  float VisibilityAreaIgnoreObstacle() const { return PursuitAIConfig().VisibilityAreaIgnoreObstacle; }
  float HitDellayTime() const { return PursuitAIConfig().HitDellayTime; }

  // ---- run-time state ----
  /// World point steered at.
  const glm::vec3& TargetPoint() const { return _TargetPoint; }
  /// World point further ahead that sets the speed.
  const glm::vec3& TurnPredictionPoint() const { return _TurnPredictionPoint; }
  /// m², VisibilityAreaIgnoreObstacle squared (set at start-up).
  float VisibilityAreaIgnoreObstacleSqr() const { return _VisibilityAreaIgnoreObstacleSqr; }
  /// Game time of the last sight ray.
  float LastHitTime() const { return _LastHitTime; }
  /// m from the car's centre to the sight ray's origin.
  float StartHitPointDistance() const { return _StartHitPointDistance; }
  /// The last sight ray's hit.
  const Engine::RaycastHit& Hit() const { return _Hit; }
  /// The target has been seen; never cleared.
  bool InPursuit() const { return _InPursuit; }

 private:
  void FindTarget();
  void DrivingStep(float dt, float gameTime);
  void ApplyStuckTest(float dt, float gameTime);
  void SightTest(float gameTime);

  Engine::Handle<GameBalance::PursuitAIConfigAsset> _PursuitAsset;
  Torvan::PursuitAIConfig _DefaultPursuitConfig;
  glm::vec3 _TargetPoint{0};
  glm::vec3 _TurnPredictionPoint{0};
  float _VisibilityAreaIgnoreObstacleSqr = 0;
  float _LastHitTime = 0;
  float _StartHitPointDistance = 0;
  Engine::RaycastHit _Hit;
  bool _InPursuit = false;
};

}  // namespace Torvan
