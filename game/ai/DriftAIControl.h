#pragma once
// The drift driver: follows its path and throws the car into bends on the hand brake.

#include <cstdint>
#include <limits>

#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Gizmos.h"
#include "Engine/Scene/Handle.h"
#include "ai/AIConfigs.h"
#include "ai/AIPath.h"
#include "ai/PositioningAIControl.h"

namespace Torvan {

/// Follows AIPath (AIPath.FirstPath when none is set) without a lane offset, steering at the
/// midpoint of a near and a far route point. When that point lies more than LookAngleSppedFactor
/// degrees to a side while the car still runs nearly straight (|VelocityAngle| < 15), it takes
/// the bend on the hand brake instead of the foot brake. One obstacle ray, between the nose and
/// the direction of travel, every HitDellayTime: a body in it caps the speed towards that body's
/// own. Stuck, it reverses at full reverse, or has the car reset when stuck again too soon. At
/// the end of an open route it halts on the hand brake.
///
/// Start-up: the path follower's (see PositioningAIControl), then DriftAIConfig from the asset
/// when it is a DriftAIConfigAsset, otherwise a record with its defaults.
class DriftAIControl : public PositioningAIControl, public Engine::IGizmoSource {
 public:
  /// Degrees of slide (|VelocityAngle|) from which the car counts as already sliding.
  static constexpr float SlideAngle = 15;
  /// How far under the target speed (r < -0.1) a drift entry pulls the hand brake.
  static constexpr float HandBrakeRatio = -0.1f;

  void OnStart() override;
  void OnPhysicsStep() override;
  /// Selected: the near and far route points, the point steered at and the obstacle ray.
  void DrawGizmos(Engine::GizmoSink& sink, bool selected) const override;

  /// The drift record in use: the asset's, or defaults.
  const Torvan::DriftAIConfig& DriftAIConfig() const;
  float ObstacleHitDistance() const { return DriftAIConfig().ObstacleHitDistance; }
  float HitPointHeight() const { return DriftAIConfig().HitPointHeight; }
  std::int32_t ObstacleHitMask() const { return DriftAIConfig().ObstacleHitMask; }
  float HitDellayTime() const { return DriftAIConfig().HitDellayTime; }

  // ---- run-time state ----
  /// World point steered at: midway between TargetPoint and TurnPredictionPoint.
  const glm::vec3& TargetPointResult() const { return _TargetPointResult; }
  const RoutePoint& TargetPoint() const { return _TargetPoint; }
  const RoutePoint& TurnPredictionPoint() const { return _TurnPredictionPoint; }
  /// Body of the obstacle the ray hit; nullptr for none or a static collider.
  Engine::Rigidbody* AheadRB() const { return _AheadRB.Get(); }
  /// m to that hit; the largest float without one.
  float DistanceToAheadRB() const { return _DistanceToAheadRB; }
  const Engine::RaycastHit& MainHit() const { return _MainHit; }
  /// Game time of the last ray update.
  float LastMainHitTime() const { return _LastMainHitTime; }
  /// m from the car's centre to the ray's origin.
  float StartPointDistance() const { return _StartPointDistance; }

 private:
  void DrivingStep(float dt, float gameTime);
  /// Target speed from the bend and the body ahead.
  float TargetSpeed(float angle) const;
  void SetPedals(float ratio, float angle);
  void ApplyStuckTest(float dt, float gameTime);
  void RayUpdate(float gameTime);
  /// The ray's origin and (unnormalised) direction in world space.
  void RayOf(glm::vec3& origin, glm::vec3& direction) const;

  Engine::Handle<GameBalance::DriftAIConfigAsset> _DriftAsset;
  Torvan::DriftAIConfig _DefaultDriftConfig;
  glm::vec3 _TargetPointResult{0};
  RoutePoint _TargetPoint;
  RoutePoint _TurnPredictionPoint;
  Engine::Handle<Engine::Rigidbody> _AheadRB;
  float _DistanceToAheadRB = 0;
  Engine::RaycastHit _MainHit;
  float _LastMainHitTime = 0;
  float _StartPointDistance = 0;
};

}  // namespace Torvan
