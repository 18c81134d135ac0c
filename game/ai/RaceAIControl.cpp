/*
 * Drives a car along the level's first path, taking its speed from the bend and the body ahead and
 * its lane from ray hits. A physics step settles the end of the route, progress and a running
 * reversal before it drives, and casts rays last, so driving works on hits from earlier steps.
 * Driving looks up two route points: one sets the speed, the other, shifted by the lane offset,
 * the steering. The lane offset carries over between steps and returns to zero when the car is put
 * back on the route.
 */
#include "ai/RaceAIControl.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "Engine/Core/Rotation.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"
#include "ai/DriverManoeuvres.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Lands exactly on the target once within maxDelta, so the value cannot swing around it: towards 3
// by 0.5, 1 becomes 1.5 and 2.8 becomes 3.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

void RaceAIControl::OnStart() {
  // Replaces a path set earlier, and does so before the base start-up runs. The Torvan:: prefix is
  // needed because the member AIPath hides the class of the same name here.
  AIPath = Torvan::AIPath::FirstPath();
  PositioningAIControl::OnStart();
  if (!Enabled()) return;
  _RaceAsset = Engine::Handle<GameBalance::BaseAIConfigAsset>(ConfigAsset()).As<GameBalance::RaceAIConfigAsset>();
  // Reads its offsets through RaceAIConfig(), so the asset handle has to be set first.
  SetUpRayOrigins();
  KeepStartingLane();
}

void RaceAIControl::KeepStartingLane() {
  const RoutePoint& at = ProgressPoint();
  const float length = glm::length(at.Direction);
  if (!(length > 0)) return;
  // For a route heading along +z this is (1, 0, 0), which makes the lateral distance positive to
  // the right.
  const glm::vec3 right = glm::cross(at.Direction / length, glm::vec3(0, -1, 0));
  const float lateral = glm::dot(DriverPosition() - at.Position, right);
  // A car 3 m to the right with 2 m of room starts at 2. The inner max keeps the upper bound from
  // dropping below the lower one, which std::clamp requires.
  _CurrentHorizontalOffset = std::clamp(lateral, -at.OvertakeZoneLeft, std::max(-at.OvertakeZoneLeft, at.OvertakeZoneRight));
}

const Torvan::RaceAIConfig& RaceAIControl::RaceAIConfig() const {
  const GameBalance::RaceAIConfigAsset* asset = _RaceAsset.Get();
  return asset ? asset->RaceAIConfig : _DefaultRaceConfig;
}

void RaceAIControl::SetUpRayOrigins() {
  const Engine::Bounds bounds = Car() ? Car()->Bounds() : Engine::Bounds{};
  const glm::vec3 c = bounds.Center;
  const glm::vec3 e = bounds.Extents;
  const float h = HitPointHeight();
  // With a half width of 1 and an offset of 0.2 the corner rays start at x = -1.2 and 1.2, level
  // with the front; the side rays start at the rear.
  _MainHitPoints[0] = {-(OffsetForMainHitPoints() + e.x), h, e.z};
  _MainHitPoints[1] = {OffsetForMainHitPoints() + e.x, h, e.z};
  _MainHitPoints[2] = {c.x, h, e.z + 1};
  _AdditionalHitPoints[0] = {-(e.x + OffsetForAdditionalHitPoints()), h, -e.z};
  _AdditionalHitPoints[1] = {e.x + OffsetForAdditionalHitPoints(), h, -e.z};
}

float RaceAIControl::GameTime() const { return GetScene().GetRuntime().GetTime().GameTime; }

float RaceAIControl::StepLength() const { return GetScene().GetRuntime().GetTime().FixedDeltaTime; }

void RaceAIControl::OnPhysicsStep() {
  if (!Car() || !AIPath) return;
  if (EndOfRoute()) return;
  ProgressUpdate();
  // Progress is updated before this exit, so it stays current while the car backs out.
  if (ReversalStep(StepLength(), GameTime())) return;
  DrivingStep();
  FrontRays();
  SideRays();
}

bool RaceAIControl::EndOfRoute() {
  if (AIPath->LoopedPath) {
    SetHandBrake(false);
    return false;
  }
  const bool finished = ProgressDistance() >= AIPath->Length();
  // Written both ways, so the brake is released while the route still has length left.
  SetHandBrake(finished);
  if (!finished) return false;
  SetHorizontal(0);
  SetAcceleration(0);
  SetBrakeReverse(0);
  return true;
}

float RaceAIControl::TurnTargetSpeed(float angle, float speedLimit, const Torvan::BaseAIConfig& config) {
  // Falls to the minimum at the look angle and rises again beyond it: a route doubling back far
  // ahead reads as straight, as the turn there is still a long way off.
  const float f = TurnFactor(angle, config.LookAngleSppedFactor);
  // A minimum of 10, a limit of 40 and a factor of 0.5 give 25.
  const float s = config.MinSpeed + (speedLimit - config.MinSpeed) * f;
  return std::clamp(s, config.MinSpeed, std::max(config.MinSpeed, config.MaxSpeed));
}

float RaceAIControl::AheadTargetSpeed(float target, float aheadSpeed, float distance,
                                      const Torvan::RaceAIConfig& config) {
  // Target 30, car ahead at 20 and aggressiveness 0.5 give s1 = 25. At 7 m with a hit distance of
  // 10 the blend is (7 - 2) / 10 = 0.5, so s2 = 27.5. From 2 m down the result is s1 itself.
  const float s1 = aheadSpeed + (target - aheadSpeed) * Clamp01(config.Aggressiveness);
  const float reach = config.ObstacleHitDistance > 0 ? config.ObstacleHitDistance : 1.0f;
  const float s2 = s1 + (target - s1) * Clamp01((distance - 2) / reach);
  // A car ahead that is faster than the target would raise s2 above it.
  return std::min(target, s2);
}

void RaceAIControl::DrivingStep() {
  const float speed = Car()->CurrentSpeed();
  const float progress = ProgressDistance();
  _TargetPoint = AIPath->GetRoutePoint(progress + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * speed);
  _TurnPredictionPoint =
      AIPath->GetRoutePoint(progress + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * speed);
  const float angle = SignedAngleTo(GetTransform(), _TurnPredictionPoint.Position);
  float target = TurnTargetSpeed(angle, SpeedLimit(), BaseAIConfig());
  if (const Engine::Rigidbody* ahead = _AheadRB.Get()) {
    target = AheadTargetSpeed(target, glm::length(ahead->Velocity()), _DistanceToAheadCollider, RaceAIConfig());
  }
  // The target is kept at or above MinSpeed, which may exceed the path's limit, so Pedals applies
  // the limit once more.
  Pedals(SpeedLimit(), target);
  const float left = _TargetPoint.OvertakeZoneLeft;
  const float right = _TargetPoint.OvertakeZoneRight;
  MoveLane(LaneGoal(left, right), left, right);
  Steer();
  ApplyStuckTest();
}

// The pedal is the relative speed error: at 20 m/s, a wanted 25 gives 0.25 throttle and a wanted
// 15 gives 0.25 brake.
void RaceAIControl::Pedals(float speedLimit, float target) {
  const float wanted = std::min(speedLimit, target);
  const float speed = Car()->CurrentSpeed();
  // A standing car gets full throttle (or full brake when nothing is allowed).
  const float r = speed > 0 ? std::clamp(wanted / speed - 1, -1.0f, 1.0f) : (wanted > 0 ? 1.0f : -1.0f);
  SetAcceleration(std::max(r, 0.0f));
  SetBrakeReverse(std::max(-r, 0.0f));
}

float RaceAIControl::LaneGoal(float left, float right) {
  const auto hits = [](const Engine::RaycastHit& hit) { return static_cast<bool>(hit.HitCollider); };
  const bool leftHit = hits(_MainHits[0]);
  const bool rightHit = hits(_MainHits[1]);
  const float offset = _CurrentHorizontalOffset;
  if (leftHit && rightHit) {
    if (OffsetToTargetPoint() != 0) return _MainHits[0].Distance < _MainHits[1].Distance ? right : -left;
    return GetScene().GetRuntime().GetRandom().Value() < 0.5f ? right : -left;
  }
  if (leftHit) return right;
  if (rightHit) return -left;
  // With just the centre blocked the car keeps to the side it is already on; an offset of exactly
  // 0 goes left.
  if (hits(_MainHits[2])) return offset > 0 ? right : -left;
  // Right of the route the way back lies to the left, so the left side ray must be clear, and the
  // reverse on the other side. Otherwise the current lane is held.
  if ((offset > 0 && !hits(_AdditionalHits[0])) || (offset < 0 && !hits(_AdditionalHits[1]))) return 0;
  return offset;
}

void RaceAIControl::MoveLane(float goal, float left, float right) {
  // The closer the body ahead, the faster the lane change: 5 m away with a 20 m hit distance gives
  // a share of 0.75.
  const float share = _AheadRB ? 1 - _DistanceToAheadCollider / ObstacleHitDistance() : 0.2f;
  const float k = share * ChangeHorizontalOffsetSpeed() * StepLength();
  // A negative step would push the lane away from its goal, hence the floor at 0.
  const float moved = MoveTowards(_CurrentHorizontalOffset, goal, std::max(k, 0.0f));
  // Clamped after the move, so a zone that narrows at the target point pulls the lane in at once,
  // whatever the step size.
  _CurrentHorizontalOffset = std::clamp(moved, -left, std::max(-left, right));
  const glm::vec3 direction = _TargetPoint.Direction;
  const float length = glm::length(direction);
  // The cross product with up points left of the route, so the minus sign turns a positive offset
  // to the right.
  _HorizontalOffset = length > 0 ? -_CurrentHorizontalOffset * glm::cross(direction / length, Engine::Up) : glm::vec3(0);
}

void RaceAIControl::Steer() {
  const float angle = SignedAngleTo(GetTransform(), _TargetPoint.Position + _HorizontalOffset);
  const float maxSteer = Car()->Steer.MaxSteerAngle;
  SetHorizontal(maxSteer > 0 ? angle / maxSteer * SetSteerAngleMultiplayer() : 0.0f);
}

void RaceAIControl::ApplyStuckTest() {
  // Backs out on as much pedal as it was pushing.
  if (StuckTest(Acceleration() + BrakeReverse(), StepLength(), GameTime()) == StuckReversal::Outcome::ResetCar) {
    ResetOntoRoute();
  }
}

void RaceAIControl::ResetOntoRoute() {
  ReleaseAndResetCar();
  Engine::Rigidbody* body = Car()->RB();
  const RoutePoint& at = ProgressPoint();
  // Without a body or a route direction the car stays where the reset left it and keeps its lane
  // offset.
  if (!body || at.Direction == glm::vec3(0)) return;
  // Dropped from a metre above the route, so a car reset on the road lands on its wheels.
  body->SetPosition(at.Position + Engine::Up * 1.0f);
  // Yaw counts from +z towards +x: a route along +z gives 0° and one along +x gives 90°.
  const float yaw = glm::degrees(std::atan2(at.Direction.x, at.Direction.z));
  body->SetRotation(Engine::Euler(0, yaw, 0));
  _CurrentHorizontalOffset = 0;
}

}  // namespace Torvan
