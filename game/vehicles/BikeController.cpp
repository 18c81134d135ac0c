#include "vehicles/BikeController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "common/ActionExtentions.h"
#include "common/MathExtentions.h"
#include "common/VectorExtentions.h"
#include "vehicles/FieldRanges.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {
constexpr float WalkBackAcceleration = 5;  // m/s² of the rider's feet pushing back
constexpr float FeetTorque = -0.001f;      // N·m: wakes a resting rear wheel so it rolls back freely
constexpr float VisualFollowShare = 0.5f;  // of the gap to the suspension pose, per frame
constexpr float YawSlack = 0.2f;           // rad/s the yaw may run past what the steering turns
constexpr float YawHoldMinSpeed = 2;       // m/s of forward speed from which the line is held
constexpr float YawHold = 0.1f;            // share of the gap to the steered yaw rate closed per step

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }
}  // namespace

void BikeController::Reflect(Engine::FieldVisitor& v) {
  CarController::Reflect(v);
  v.Visit("Bike", Bike);
  v.Visit("Handlebar", Handlebar);
  v.Visit("FrontFork", FrontFork);
  v.Visit("RearForkParent", RearForkParent);
  v.Visit("RearFork", RearFork);
  v.Visit("FrontComPosition", FrontComPosition);
  v.Visit("RearComPosition", RearComPosition);
}

// ---- creation ----

void BikeController::OnCreate() {
  CarController::OnCreate();
  FieldRanges ranges;
  {
    FieldRanges::Scope scope(ranges, "Bike.");
    Bike.ClampRanges(ranges);
  }
  ranges.Report(GetSceneObject().Name, "BikeController");
  CheckBikeAuthoring();
  if (!RearForkParent) CreateRearForkParent();
  if (Handlebar) _HandlebarAwakeRotation = Handlebar->LocalRotation();
  if (FrontFork) _FrontForkAwakePosition = FrontFork->LocalPosition();
  const Wheel* rear = RearWheel();
  if (RearFork && rear) {
    const glm::vec3 p = RearFork->InverseTransformPoint(rear->GetTransform().Position());
    const glm::vec3 e = Engine::ToEuler(Engine::LookRotation(-p, Engine::Up));
    _RearForkAwakeLockRotation = Engine::Euler(-e.x, e.y, e.z);
  }
  if (COM) _AppliedCom = COM->LocalPosition();
}

void BikeController::CreateRearForkParent() {
  if (!RearFork) return;
  Engine::SceneObject& pivot = GetScene().CreateObject(RearFork->GetSceneObject().Name + "_Parent", RearFork->Parent());
  pivot.GetTransform().SetLocalPosition(RearFork->LocalPosition());
  pivot.GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  RearFork->SetParent(&pivot.GetTransform(), true);
  RearForkParent = &pivot.GetTransform();
}

void BikeController::CheckBikeAuthoring() {
  std::string missing;
  const auto note = [&missing](const char* what) {
    if (!missing.empty()) missing += ", ";
    missing += what;
  };
  _BikeReady = FrontWheel() && RearWheel();
  if (!_BikeReady) note("two wheels (Wheels[0] front, Wheels[1] rear); it rides as a car");
  if (Bike.SpeedRollAngle.Empty()) note("Bike.SpeedRollAngle (reads as 0)");
  if (Bike.RollAngualrLimit.Empty()) note("Bike.RollAngualrLimit (reads as 0)");
  if (!missing.empty()) Engine::Log::Error("[{}] BikeController without {}", GetSceneObject().Name, missing);
}

Wheel* BikeController::FrontWheel() const { return Wheels.size() > 0 ? Wheels[0].Get() : nullptr; }

Wheel* BikeController::RearWheel() const { return Wheels.size() > 1 ? Wheels[1].Get() : nullptr; }

// ---- physics step ----

void BikeController::OnPhysicsStep() {
  CarController::OnPhysicsStep();
  Engine::Rigidbody* body = RB();
  if (!body) return;
  const glm::vec3 velocity = GetTransform().InverseTransformDirection(body->Velocity());
  const glm::vec3 previous = _PrevVelocity;
  _PrevVelocity = velocity;
  if (_InCrash || !_BikeReady || FrontWheel()->IsDead() || RearWheel()->IsDead()) return;
  if (IsCrash(Bike, previous, velocity, VehicleIsGrounded())) {
    Crash();
    return;
  }
  const Engine::Transform& transform = GetTransform();
  _LeanAngle = MeasureLean(transform.Up(), transform.Forward(), transform.Right());
  _TargetLeanAngle = WantedLean();
  ReadRider();
  const float dt = GetScene().GetRuntime().GetTime().FixedDeltaTime;
  if (CurrentGear() == -1) WalkBack(velocity, dt);
  ControlRoll(_TargetLeanAngle - _LeanAngle);
  HoldLine(velocity.z);
}

void BikeController::Crash() {
  _InCrash = true;
  ActionExtentions::SafeInvoke(OnCrashAction);
  SetBlockControl(true);
  if (COM) SetCom(COM->LocalPosition());
}

float BikeController::WantedLean() const {
  const float lock = Steer.EnableSteerLimit ? Steer.SteerLimitCurve.Evaluate(CurrentSpeed()) : 1.0f;
  // A lock or steer limit of 0 would divide by zero: no steering share, no lean.
  const float divisor = lock * Steer.MaxSteerAngle;
  const float share = divisor != 0 ? CurrentSteerAngle() / divisor : 0.0f;
  return Finite(Bike.SpeedRollAngle.Evaluate(CurrentSpeed() * share));
}

void BikeController::ReadRider() {
  const ICarControl* driver = CarControl();
  if (!driver) return;
  const float horizontal = HorizontalControl();
  const float pitch = BlockControl() ? 0.0f : std::clamp(Finite(driver->Pitch()), -1.0f, 1.0f);
  _AdditionalYawAngular = FrontWheel()->IsGrounded() ? 0.0f : Bike.MaxYawAngularInAir * horizontal;
  if (!VehicleIsGrounded()) {
    _AdditionalPitchAngular = Bike.MaxPitchAngularInAir * pitch;
    return;
  }
  _AdditionalPitchAngular = 0;
  if (!COM) return;
  const float heightDiff = FrontWheel()->GetTransform().Position().y - RearWheel()->GetTransform().Position().y;
  const glm::vec3 com = COM->LocalPosition();
  const glm::vec3 front = FrontComPosition ? FrontComPosition->LocalPosition() : com;
  const glm::vec3 rear = RearComPosition ? RearComPosition->LocalPosition() : com;
  SetCom(ShiftedCom(Bike, pitch, heightDiff, front, rear, com));
}

void BikeController::SetCom(const glm::vec3& local) {
  // Moving the centre of mass rebuilds the body's mass properties: only when it really moves.
  if (local == _AppliedCom) return;
  _AppliedCom = local;
  if (Engine::Rigidbody* body = RB()) body->SetCenterOfMass(local);
}

void BikeController::WalkBack(const glm::vec3& localVelocity, float dt) {
  Wheel* rear = RearWheel();
  rear->SetMotorTorque(rear->RPM() == 0 ? FeetTorque : 0.0f);
  const float target = -Bike.TargetReverseSpeed * ReadDriver(false).BrakeReverse;
  const float ahead = MathExtentions::MoveTowards(localVelocity.z, target, WalkBackAcceleration * dt);
  RB()->SetVelocity(GetTransform().TransformDirection(glm::vec3(localVelocity.x, localVelocity.y, ahead)));
}

void BikeController::ControlRoll(float error) {
  Engine::Rigidbody& body = *RB();
  const float limit = Finite(Bike.RollAngualrLimit.Evaluate(std::abs(error)));
  const glm::vec3 local = GetTransform().InverseTransformDirection(body.AngularVelocity());
  // Radians per second numerically equal to the lean error in degrees, within the curve's bound.
  const float roll = std::clamp(error, -limit, limit);
  const glm::vec3 controlled(local.x + _AdditionalPitchAngular, local.y, roll);
  glm::vec3 world = GetTransform().TransformDirection(controlled);
  world.y += _AdditionalYawAngular;
  body.SetAngularVelocity(world);
  // A bike leans about the line its tyres touch, not about its centre of mass: rolled about the
  // centre, the contact patches would be swept sideways and the tyres' answer would push the
  // whole bike off its line (and, through the steering, into the next lean).
  // Only the lean the control itself starts or stops moves it so: what it takes back of the
  // physics step's own roll was never a lean, and shifting the bike for it would push it sideways.
  const float started = roll - _RollRate;
  _RollRate = roll;
  glm::vec3 pivot;
  if (!GroundContact(pivot)) return;
  body.SetVelocity(body.Velocity() + glm::cross(GetTransform().Forward() * started, body.WorldCenterOfMass() - pivot));
}

void BikeController::HoldLine(float forwardSpeed) {
  // With the rear tyre light under hard braking nothing else would stop a slide growing into a
  // spin: a rider keeps the bike on the line the bars point it along.
  if (!(forwardSpeed > YawHoldMinSpeed) || !FrontWheel()->IsGrounded() || !RearWheel()->IsGrounded()) return;
  const Engine::WheelCollider* front = FrontWheel()->WheelCollider();
  const float wheelbase = glm::distance(FrontWheel()->GetTransform().Position(), RearWheel()->GetTransform().Position());
  if (!front || !(wheelbase > 0)) return;
  const float steered = forwardSpeed * std::tan(glm::radians(front->SteerAngle())) / wheelbase;
  Engine::Rigidbody& body = *RB();
  glm::vec3 angular = body.AngularVelocity();
  // Eased towards it, which also settles the weave light steering would start, and never far off.
  angular.y += (steered - angular.y) * YawHold;
  angular.y = std::clamp(angular.y, steered - YawSlack, steered + YawSlack);
  body.SetAngularVelocity(angular);
}

bool BikeController::GroundContact(glm::vec3& point) const {
  point = glm::vec3(0);
  int count = 0;
  for (const Wheel* wheel : {FrontWheel(), RearWheel()}) {
    if (!wheel->IsGrounded()) continue;
    point += wheel->HitPoint();
    ++count;
  }
  if (count == 0) return false;
  point /= static_cast<float>(count);
  return true;
}

void BikeController::ResetVehicle() {
  CarController::ResetVehicle();
  _InCrash = false;
  SetBlockControl(false);
  _RollRate = 0;
  _PrevVelocity = glm::vec3(0);
}

// ---- arithmetic ----

float BikeController::MeasureLean(const glm::vec3& up, const glm::vec3& forward, const glm::vec3& right) {
  const float side = up.y >= 0 ? 1.0f : -1.0f;
  const glm::vec3 flat = VectorExtentions::ZeroHeight(forward * side);
  glm::vec3 horizon = glm::cross(Engine::Up, flat);
  const float length = glm::length(horizon);
  horizon = length > 1e-5f ? horizon / length : glm::vec3(0);
  const float lean = Engine::Angle(horizon, right);
  return right.y < 0 ? -lean : lean;
}

bool BikeController::IsCrash(const BikeConfig& config, const glm::vec3& previous, const glm::vec3& current, bool grounded) {
  const glm::vec3 change = previous - current;
  if (glm::dot(change, change) > config.MaxSqrGForceForCrash) return true;
  return grounded && current.z < -config.MaxReverseSpeedForCrash;
}

glm::vec3 BikeController::ShiftedCom(const BikeConfig& config, float pitch, float heightDiff, const glm::vec3& front,
                                     const glm::vec3& rear, const glm::vec3& com) {
  const float h = heightDiff / config.MaxHeightDiffWheelsForChangeCom;
  if (pitch > 0) return front + (com - front) * std::clamp(-h, 0.0f, 1.0f);
  if (pitch < 0) return rear + (com - rear) * std::clamp(h, 0.0f, 1.0f);
  return com;
}

// ---- visible parts ----

void BikeController::OnAfterUpdate() {
  CarController::OnAfterUpdate();
  if (!VehicleIsVisible()) return;
  if (Handlebar) Handlebar->SetLocalRotation(_HandlebarAwakeRotation * Engine::AngleAxis(CurrentSteerAngle(), Engine::Up));
  glm::vec3 pose;
  glm::quat rotation;
  const Wheel* front = FrontWheel();
  if (FrontFork && front && !front->IsDead() && front->WheelCollider()) {
    front->WheelCollider()->GetWorldPose(pose, rotation);
    const glm::vec3 target = _FrontForkAwakePosition + front->GetTransform().InverseTransformPoint(pose);
    FrontFork->SetLocalPosition(FrontFork->LocalPosition() + (target - FrontFork->LocalPosition()) * VisualFollowShare);
  }
  const Wheel* rear = RearWheel();
  if (RearFork && RearForkParent && rear && !rear->IsDead() && rear->WheelCollider()) {
    rear->WheelCollider()->GetWorldPose(pose, rotation);
    const glm::vec3 p = RearForkParent->InverseTransformPoint(pose);
    const glm::quat goal = _RearForkAwakeLockRotation * Engine::LookRotation(-p, Engine::Up);
    RearFork->SetLocalRotation(glm::slerp(RearFork->LocalRotation(), goal, VisualFollowShare));
  }
}

}  // namespace Torvan
