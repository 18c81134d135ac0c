/*
 * Steers a car along its route and slows it for bends and for bodies ahead. Each physics step
 * first settles progress, then either lets a running reversal continue or computes steering and
 * pedals, and last refreshes the obstacle ray. Speed flows from the steering angle through
 * TargetSpeed and the route's limit into a pedal ratio, which SetPedals shares out between
 * throttle, foot brake and hand brake. The stuck test closes the driving step because it judges
 * the pedals just set.
 */
#include "ai/DriftAIControl.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"
#include "ai/DriverManoeuvres.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

constexpr float RayOriginMargin = 0.5f;     // m beyond half the car's largest size
constexpr float MinMovingSpeed = 0.00001f;  // m/s below which the velocity has no direction

}  // namespace

void DriftAIControl::OnStart() {
  PositioningAIControl::OnStart();
  // The base start-up reports failure only by disabling the component. Past this check the car is
  // bound, which the bounds lookup below relies on.
  if (!Enabled()) return;
  _DriftAsset = dynamic_cast<GameBalance::DriftAIConfigAsset*>(AIConfigAsset.Get());
  const glm::vec3 size = Car()->Bounds().Size();
  // A car measuring 2 x 1.5 x 4.5 m gives 2.25 + 0.5 = 2.75 m.
  _StartPointDistance = std::max({size.x, size.y, size.z}) * 0.5f + RayOriginMargin;
}

const Torvan::DriftAIConfig& DriftAIControl::DriftAIConfig() const {
  const GameBalance::DriftAIConfigAsset* asset = _DriftAsset.Get();
  return asset ? asset->DriftAIConfig : _DefaultDriftConfig;
}

void DriftAIControl::OnPhysicsStep() {
  if (!Car() || !AIPath) return;
  const Engine::Time& time = GetScene().GetRuntime().GetTime();
  if (Finished()) {
    Park();
    return;
  }
  ProgressUpdate();
  // While reversing, neither the controls nor the ray are updated, so the last obstacle reading
  // stays as it was.
  if (ReversalStep(time.FixedDeltaTime, time.GameTime)) return;
  DrivingStep(time.FixedDeltaTime, time.GameTime);
  // Cast after driving, so a new hit affects the target speed from the next driving step on.
  RayUpdate(time.GameTime);
}

void DriftAIControl::DrivingStep(float dt, float gameTime) {
  const float speed = Car()->CurrentSpeed();
  // Both points move further ahead with speed: an offset of 5 m and a factor of 0.5 look 15 m
  // ahead at 20 m/s.
  _TargetPoint = AIPath->GetRoutePoint(ProgressDistance() + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * speed);
  _TurnPredictionPoint =
      AIPath->GetRoutePoint(ProgressDistance() + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * speed);
  _TargetPointResult = (_TargetPoint.Position + _TurnPredictionPoint.Position) * 0.5f;
  const float angle = SignedAngleTo(GetTransform(), _TargetPointResult);
  SetPedals(PedalRatio(std::min(TargetSpeed(angle), SpeedLimit()), speed), angle);
  SetHorizontal(angle / Car()->Steer.MaxSteerAngle * SetSteerAngleMultiplayer());
  ApplyStuckTest(dt, gameTime);
}

float DriftAIControl::TargetSpeed(float angle) const {
  const float f = TurnFactor(angle, LookAngleSppedFactor());
  float s = std::clamp(MinSpeed() + (MaxSpeed() - MinSpeed()) * f, MinSpeed(), MaxSpeed());
  if (const Engine::Rigidbody* ahead = _AheadRB.Get()) {
    const float v = glm::length(ahead->Velocity());
    const float share =
        ObstacleHitDistance() > 0 ? std::clamp(_DistanceToAheadRB / ObstacleHitDistance(), 0.0f, 1.0f) : 1.0f;
    // The nearer the body, the closer the cap is to its speed: with s = 30, v = 10 and a hit at 5
    // m of 20, the share is 0.25 and the result 15. The minimum keeps a faster body ahead from
    // raising the target.
    s = std::min(s, v + (s - v) * share);
  }
  return s;
}

void DriftAIControl::SetPedals(float ratio, float angle) {
  // The slide is judged by its size: a car already sliding either way needs no hand brake.
  const bool entry = std::abs(angle) > LookAngleSppedFactor() && std::abs(Car()->VelocityAngle()) < SlideAngle;
  float r = ratio;
  if (entry) {
    // A target of 20 at speed 25 gives -0.2, which pulls the hand brake and leaves the foot brake
    // at 0. At -0.05 the car just coasts.
    SetHandBrake(r < HandBrakeRatio);
    r = std::clamp(r, 0.0f, 1.0f);
  } else {
    SetHandBrake(false);
    r = std::clamp(r, -1.0f, 1.0f);
  }
  SetVertical(r);
}

void DriftAIControl::ApplyStuckTest(float dt, float gameTime) {
  if (StuckTest(1, dt, gameTime) == StuckReversal::Outcome::ResetCar) ReleaseAndResetCar();
}

void DriftAIControl::RayOf(glm::vec3& origin, glm::vec3& direction) const {
  const Engine::Transform& t = GetTransform();
  glm::vec3 moving{0};
  if (const Engine::Rigidbody* body = Car()->RB()) {
    const glm::vec3 velocity = body->Velocity();
    // Normalising a zero velocity would give NaN, so a standing car aims by its nose alone.
    if (glm::length(velocity) > MinMovingSpeed) moving = glm::normalize(velocity);
  }
  direction = (t.Forward() + moving) * 0.5f;
  origin = t.TransformPoint({0, HitPointHeight(), 0}) + direction * _StartPointDistance;
}

void DriftAIControl::RayUpdate(float gameTime) {
  if (gameTime - _LastMainHitTime < HitDellayTime()) return;
  // The old result is dropped before the cast, so a miss, or a scene with no physics world, leaves
  // no body to slow down for.
  _AheadRB = nullptr;
  _LastMainHitTime = gameTime;
  _DistanceToAheadRB = std::numeric_limits<float>::max();
  glm::vec3 origin, direction;
  RayOf(origin, direction);
  _MainHit = {};
  Engine::PhysicsWorld* physics = GetScene().Physics();
  if (!physics) return;
  if (physics->Raycast(origin, direction, ObstacleHitDistance(), _MainHit,
                       static_cast<std::uint32_t>(ObstacleHitMask()), Car()->RB())) {
    _DistanceToAheadRB = _MainHit.Distance;
    _AheadRB = _MainHit.HitRigidbody;
  }
}

void DriftAIControl::DrawGizmos(Engine::GizmoSink& sink, bool selected) const {
  if (!selected || !Car()) return;
  static constexpr glm::vec4 Near{0.2f, 0.6f, 1, 1};
  static constexpr glm::vec4 Far{1, 0.8f, 0.2f, 1};
  static constexpr glm::vec4 Aim{0.2f, 1, 0.3f, 1};
  static constexpr glm::vec4 RayColour{1, 0.2f, 0.2f, 1};
  sink.WireSphere(_TargetPoint.Position, 0.5f, Near);
  sink.WireSphere(_TurnPredictionPoint.Position, 0.5f, Far);
  sink.Line(GetTransform().Position(), _TargetPointResult, Aim);
  glm::vec3 origin, direction;
  RayOf(origin, direction);
  // Moving straight backwards cancels nose and velocity to a zero direction, which cannot be
  // normalised.
  if (glm::length(direction) > 0)
    sink.Line(origin, origin + glm::normalize(direction) * ObstacleHitDistance(), RayColour);
}

}  // namespace Torvan
