/*
 * Keeps a car parked until it has sight of a target body, then chases that body. Start-up resolves
 * the target, the pursuit asset and the distances derived from them. A physics step then runs a
 * reversal first, driving second and the sight test last, so a sighting takes effect on the
 * following step. The flag _InPursuit links the two: while it is false the driving step parks and
 * the sight test runs, and once it is true the sight test is skipped.
 */
#include "ai/PursuitAIControl.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "ai/DriverManoeuvres.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

constexpr float RayOriginMargin = 0.1f;        // m beyond half the car's largest size
constexpr float MinTargetDistance = 0.00001f;  // m below which the target has no direction

}  // namespace

void PursuitAIControl::Reflect(Engine::FieldVisitor& v) {
  BaseAIControl::Reflect(v);
  v.Visit("TargetRB", TargetRB);
}

void PursuitAIControl::OnStart() {
  BaseAIControl::OnStart();
  if (!Car()) return;
  if (!TargetRB) FindTarget();
  // The cast gives null for an asset of another type, and PursuitAIConfig() then falls back to the
  // defaults. It must come before the squared radius, which is read through that record.
  _PursuitAsset = dynamic_cast<GameBalance::PursuitAIConfigAsset*>(AIConfigAsset.Get());
  _VisibilityAreaIgnoreObstacleSqr = VisibilityAreaIgnoreObstacle() * VisibilityAreaIgnoreObstacle();
  const glm::vec3 size = Car()->Bounds().Size();
  // A car measuring 2 × 1.5 × 4.5 m gets 2.25 + 0.1 = 2.35 m.
  _StartHitPointDistance = std::max({size.x, size.y, size.z}) * 0.5f + RayOriginMargin;
}

void PursuitAIControl::FindTarget() {
  // A chaser that carries the tag itself must not chase its own body.
  Engine::SceneObject* tagged = nullptr;
  for (Engine::SceneObject* object : GetScene().FindObjectsWithTag("Player")) {
    if (object != &GetSceneObject()) {
      tagged = object;
      break;
    }
  }
  if (!tagged) {
    Engine::Log::Error("Player tag'ine sahip bir nesne bulunamadı.");
    return;
  }
  TargetRB = tagged->GetComponent<Engine::Rigidbody>();
  if (!TargetRB) Engine::Log::Error("Player tag'ine sahip nesnede Rigidbody component'i bulunamadı.");
}

const Torvan::PursuitAIConfig& PursuitAIControl::PursuitAIConfig() const {
  const GameBalance::PursuitAIConfigAsset* asset = _PursuitAsset.Get();
  return asset ? asset->PursuitAIConfig : _DefaultPursuitConfig;
}

void PursuitAIControl::OnPhysicsStep() {
  if (!Car()) return;
  const Engine::Time& time = GetScene().GetRuntime().GetTime();
  // A true result ends the step, so DrivingStep does not write its pedals and steering over those
  // of the reversal.
  if (ReversalStep(time.FixedDeltaTime, time.GameTime)) return;
  DrivingStep(time.FixedDeltaTime, time.GameTime);
  if (!_InPursuit) SightTest(time.GameTime);
}

void PursuitAIControl::DrivingStep(float dt, float gameTime) {
  const Engine::Rigidbody* target = TargetRB.Get();
  // An empty target handle parks the car even in mid-chase; _InPursuit stays set.
  if (!_InPursuit || !target) {
    Park();
    return;
  }
  SetHandBrake(false);
  const glm::vec3 p = target->Position();
  const glm::vec3 v = target->Velocity();
  // Both factors are seconds of travel and add up: 0.2 and 0.3 with a target at 20 m/s aim 10 m
  // ahead of it.
  _TargetPoint = p + v * OffsetToTargetPoint() + v * SpeedFactorToTargetPoint();
  _TurnPredictionPoint = p + v * OffsetTurnPrediction() + v * SpeedFactorToTurnPrediction();
  const Engine::Transform& t = GetTransform();
  const float f = TurnFactor(SignedAngleTo(t, _TurnPredictionPoint), LookAngleSppedFactor());
  // With speeds from 5 to 30 and a factor of 0.4 this gives 15.
  float s = std::clamp(MinSpeed() + (MaxSpeed() - MinSpeed()) * f, MinSpeed(), MaxSpeed());
  // A negative local z means the aim point lies behind, where speed would carry the car further
  // away.
  if (t.InverseTransformPoint(_TargetPoint).z < 0) s = MinSpeed();
  SetVertical(std::clamp(PedalRatio(s, Car()->CurrentSpeed()), -1.0f, 1.0f));
  // An angle of 15° with a 30° steering limit gives 0.5 before the multiplier.
  SetHorizontal(SignedAngleTo(t, _TargetPoint) / Car()->Steer.MaxSteerAngle * SetSteerAngleMultiplayer());
  ApplyStuckTest(dt, gameTime);
}

void PursuitAIControl::ApplyStuckTest(float dt, float gameTime) {
  // Backs out on as much pedal as it was pushing.
  if (StuckTest(Acceleration() + BrakeReverse(), dt, gameTime) == StuckReversal::Outcome::ResetCar) {
    ReleaseAndResetCar();
  }
}

void PursuitAIControl::SightTest(float gameTime) {
  const Engine::Rigidbody* target = TargetRB.Get();
  if (!target) return;
  const Engine::Transform& t = GetTransform();
  const glm::vec3 toTarget = target->Position() - t.Position();
  if (glm::dot(toTarget, toTarget) <= _VisibilityAreaIgnoreObstacleSqr) {
    _InPursuit = true;
    return;
  }
  if (gameTime - _LastHitTime < HitDellayTime()) return;
  _LastHitTime = gameTime;
  const float distance = glm::length(toTarget);
  // On top of the target there is no direction, and dividing would give NaN. The zero vector makes
  // the dot product below 0, so no pursuit starts from it.
  const glm::vec3 d = distance < MinTargetDistance ? glm::vec3(0) : toTarget / distance;
  const glm::vec3 origin = t.Position() + d * _StartHitPointDistance + glm::vec3(0, HitPointHeight(), 0);
  // Cleared first so that Hit() does not keep an older result when there is no physics world to
  // cast in.
  _Hit = {};
  Engine::PhysicsWorld* physics = GetScene().Physics();
  const bool hit = physics && physics->Raycast(origin, d, VisibilityArea(), _Hit,
                                               static_cast<std::uint32_t>(ObstacleHitMask()), Car()->RB());
  // The first body struck must be the target itself, so a wall in between fails the test, as does
  // a target exactly abeam or behind.
  _InPursuit = glm::dot(d, t.Forward()) > 0 && hit && _Hit.HitRigidbody.Get() == target;
}

void PursuitAIControl::DrawGizmos(Engine::GizmoSink& sink, bool selected) const {
  if (!selected || !_InPursuit) return;
  static constexpr glm::vec4 Green{0.2f, 1, 0.3f, 1};
  sink.Line(GetTransform().Position(), _TargetPoint, Green);
  sink.WireSphere(_TargetPoint, 0.5f, Green);
}

}  // namespace Torvan
