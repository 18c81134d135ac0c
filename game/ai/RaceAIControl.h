#pragma once
// The racing driver: follows the level's first path as fast as the path and the road ahead
// allow, moves sideways within the side room to pass, reverses out when stuck.

#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Gizmos.h"
#include "Engine/Scene/Handle.h"
#include "ai/AIConfigs.h"
#include "ai/PositioningAIControl.h"

namespace Torvan {

/// Always follows AIPath.FirstPath, whatever path is set. Each physics step, in this order: the
/// end of an open route (hand brake on, pedals and steering 0, nothing else), the progress
/// update, then either the running reversal or the driving step (target and turn-prediction
/// points, target speed, pedals, lane offset, steering, stuck test), then the rate-limited
/// front and side ray casts whose hits the next steps judge.
///
/// Stuck (below 1 m/s with a pedal down) for ReverceWaitTime: it reverses for ReverceTime with
/// the steering mirrored; stuck again within BetweenReverceTimeForReset of the last reversal's
/// end: the car is reset, and put back on the route at the driver's progress point facing along
/// it (a car reset where it stood would be reset into the same wall again).
///
/// A driver starting beside the route keeps that lane at first and drifts back to the route as
/// the rays allow. The rays skip the car's own body. Selected in the developer overlay, it draws its target
/// line, its target and turn-prediction points, and its rays.
class RaceAIControl : public PositioningAIControl, public Engine::IGizmoSource {
 public:
  void OnStart() override;
  void OnPhysicsStep() override;
  void DrawGizmos(Engine::GizmoSink& sink, bool selected) const override;

  /// The race record in use: the RaceAIConfigAsset's, or defaults for any other asset.
  const Torvan::RaceAIConfig& RaceAIConfig() const;

  // ---- the race record, read through ----
  float Aggressiveness() const { return RaceAIConfig().Aggressiveness; }
  float ObstacleHitDistance() const { return RaceAIConfig().ObstacleHitDistance; }
  float HitPointHeight() const { return RaceAIConfig().HitPointHeight; }
  std::int32_t ObstacleHitMask() const { return RaceAIConfig().ObstacleHitMask; }
  float ChangeHorizontalOffsetSpeed() const { return RaceAIConfig().ChangeHorizontalOffsetSpeed; }
  float OffsetForMainHitPoints() const { return RaceAIConfig().OffsetForMainHitPoints; }
  float OffsetForMainHitDirections() const { return RaceAIConfig().OffsetForMainHitDirections; }
  float OffsetForAdditionalHitPoints() const { return RaceAIConfig().OffsetForAdditionalHitPoints; }
  float MainHitDellayTime() const { return RaceAIConfig().MainHitDellayTime; }
  float AdditionalHitDellayTime() const { return RaceAIConfig().AdditionalHitDellayTime; }

  // ---- run-time state ----
  /// Never written; 0.
  float TargetDist() const { return _TargetDist; }
  /// The steering target on the route.
  const RoutePoint& TargetPoint() const { return _TargetPoint; }
  /// The point further ahead that sets the speed.
  const RoutePoint& TurnPredictionPoint() const { return _TurnPredictionPoint; }
  /// m, sideways offset from the route, positive to the right, within the side room.
  float CurrentHorizontalOffset() const { return _CurrentHorizontalOffset; }
  /// The offset as a world vector, m.
  const glm::vec3& HorizontalOffset() const { return _HorizontalOffset; }
  /// Body of the nearest obstacle the front rays hit, when it has one.
  Engine::Rigidbody* AheadRB() const { return _AheadRB.Get(); }
  /// m, distance of the nearest front hit (the largest float when none).
  float DistanceToAheadCollider() const { return _DistanceToAheadCollider; }
  /// Front rays: 0 left corner, 1 right corner, 2 centre.
  const std::array<Engine::RaycastHit, 3>& MainHits() const { return _MainHits; }
  /// Side rays: 0 left, 1 right.
  const std::array<Engine::RaycastHit, 2>& AdditionalHits() const { return _AdditionalHits; }
  /// Origins of the front rays in the driver's frame, m.
  const std::array<glm::vec3, 3>& MainHitPoints() const { return _MainHitPoints; }
  /// Origins of the side rays in the driver's frame, m.
  const std::array<glm::vec3, 2>& AdditionalHitPoints() const { return _AdditionalHitPoints; }
  float LastMainHitsTime() const { return _LastMainHitsTime; }
  float LastAdditionalHitsTime() const { return _LastAdditionalHitsTime; }

  // ---- the arithmetic of a step, for reuse and tests ----
  /// m/s: the target speed for a turn of `angle` degrees ahead (see the driving step).
  static float TurnTargetSpeed(float angle, float speedLimit, const Torvan::BaseAIConfig& config);
  /// m/s: `target` lowered for a car ahead moving at `aheadSpeed`, `distance` m away.
  static float AheadTargetSpeed(float target, float aheadSpeed, float distance, const Torvan::RaceAIConfig& config);

 private:
  void SetUpRayOrigins();
  /// Starts with the lane offset at the car's place beside the route (within the side room):
  /// cars side by side on a grid would otherwise all steer for the centre line at once.
  void KeepStartingLane();
  /// True when the step ends here (open route finished).
  bool EndOfRoute();
  void DrivingStep();
  void Pedals(float speedLimit, float target);
  /// The lane the rays ask for, m (positive to the right).
  float LaneGoal(float left, float right);
  void MoveLane(float goal, float left, float right);
  void Steer();
  void ApplyStuckTest();
  /// Lets go of the controls, resets the car and puts it on the route at its progress, facing along.
  void ResetOntoRoute();
  void FrontRays();
  void SideRays();
  bool CastRay(const glm::vec3& localOrigin, const glm::vec3& localDirection, float length, Engine::RaycastHit& hit);
  float GameTime() const;
  float StepLength() const;

  Engine::Handle<GameBalance::RaceAIConfigAsset> _RaceAsset;
  Torvan::RaceAIConfig _DefaultRaceConfig;
  float _TargetDist = 0;
  RoutePoint _TargetPoint;
  RoutePoint _TurnPredictionPoint;
  float _CurrentHorizontalOffset = 0;
  glm::vec3 _HorizontalOffset{0};
  Engine::Handle<Engine::Rigidbody> _AheadRB;
  float _DistanceToAheadCollider = 0;
  std::array<Engine::RaycastHit, 3> _MainHits{};
  std::array<Engine::RaycastHit, 2> _AdditionalHits{};
  std::array<glm::vec3, 3> _MainHitPoints{};
  std::array<glm::vec3, 2> _AdditionalHitPoints{};
  float _LastMainHitsTime = 0;
  float _LastAdditionalHitsTime = 0;
};

}  // namespace Torvan
