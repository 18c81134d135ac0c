// The chassis phases of CarController's step: brakes with their aids, steering with its assists,
// the visible steering wheel.

#include <algorithm>
#include <cmath>

#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/WheelCollider.h"
#include "common/MathExtentions.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {
constexpr float BrakeStandMaxSpeed = 5;       // m/s below which throttle and brake together hold the car
constexpr float StraightVelocityAngle = 0.001f;  // degrees: less is driving straight
constexpr float Sideways = 90;                // degrees of VelocityAngle beyond which the car moves backwards
constexpr float SlowSpeed = 1;                // m/s below which the slide terms are off
constexpr float PivotYawScale = 5;            // turning on the spot: yaw rate = curve × steering × this
constexpr float DriftHelpMaxAngle = 150;      // degrees of slide beyond which there is no drift help
constexpr float DriftHelpFullAngle = 60;      // degrees of slide for full drift help
constexpr float MinABSCeiling = 0.02f;        // share of MaxBrakeTorque an ABS ceiling never drops below
}  // namespace

// ---- brakes ----

void CarController::BrakeStep(float dt) {
  _ABSIsActive = false;
  const bool brakeStand = _CurrentAcceleration > 0 && _CurrentBrake > 0 && CurrentSpeed() < BrakeStandMaxSpeed;
  const bool antiLock = !_Input.HandBrake && !brakeStand && Steer.ABS > 0 && _CurrentBrake > 0;
  if (!antiLock) std::fill(_AntiLock.begin(), _AntiLock.end(), AntiLockState{});
  if (_Input.HandBrake) {
    // The hand brake replaces the foot brake on every wheel.
    for (const Engine::Handle<Wheel>& wheel : Wheels) {
      if (wheel) wheel->SetHandBrake(true);
    }
    return;
  }
  const float threshold = ABSSlipThreshold(Steer.ABS);
  for (std::size_t i = 0; i < Wheels.size(); ++i) {
    Wheel* wheel = Wheels[i].Get();
    if (!wheel) continue;
    float brake = _CurrentBrake;
    if (brakeStand) {
      if (wheel->DriveWheel) brake = 0;  // the driven wheels spin while the others hold
    } else if (antiLock && i < _AntiLock.size()) {
      brake = AntiLockDemand(_AntiLock[i], *wheel, threshold, dt);
    }
    wheel->SetBrakeTorque(brake);
  }
}

float CarController::AntiLockDemand(AntiLockState& state, const Wheel& wheel, float threshold, float dt) {
  if (wheel.ForwardSlipNormalized() > threshold) {
    // Released so the wheel spins up again. Built straight back to full, a brake far above what
    // the tyre holds would lock it again within a step or two, so the torque that locked it,
    // eased, is the most it gets back for now.
    const Engine::WheelCollider* collider = wheel.WheelCollider();
    if (!state.Releasing && collider && wheel.MaxBrakeTorque > 0) {
      state.Ceiling = std::clamp(ABSCeilingShare * collider->BrakeTorque() / wheel.MaxBrakeTorque, MinABSCeiling, 1.0f);
    }
    state.Releasing = true;
    _ABSIsActive = true;
    return 0;
  }
  state.Releasing = false;
  const float demand = std::min(_CurrentBrake, state.Ceiling);
  state.Ceiling = std::min(state.Ceiling * (1 + ABSCeilingRecoveryRate * dt), 1.0f);
  return demand;
}

// ---- steering ----

float CarController::YawRate() const {
  const Engine::Rigidbody* body = RB();
  return body ? body->AngularVelocity().y : 0.0f;
}

void CarController::SetYawRate(float yawRate) {
  Engine::Rigidbody* body = RB();
  if (!body) return;
  glm::vec3 angular = body->AngularVelocity();
  angular.y = yawRate;
  body->SetAngularVelocity(angular);
}

bool CarController::AssistMode() const {
  const float slide = std::abs(VelocityAngle());
  return slide > StraightVelocityAngle && slide < Steer.MaxVelocityAngleForHelp && CurrentSpeed() > Steer.MinSpeedForHelp &&
         _CurrentGear > 0;
}

void CarController::PivotOnTheSpot() {
  if (!(CurrentSpeed() < Steer.MinSpeedForHelp) || !(_CurrentAcceleration > 0) || !(_CurrentBrake > 0)) return;
  SetYawRate(Steer.HandBrakeAngularHelpCurve.Evaluate(std::abs(YawRate())) * _Input.Horizontal * PivotYawScale);
}

void CarController::SteeringStep(float dt) {
  const float maxAngle = Steer.MaxSteerAngle;
  const float velocityAngle = VelocityAngle();
  const float speed = CurrentSpeed();
  const bool assist = AssistMode();

  float counterSteer = 0;
  if (assist) {
    const bool grounded = std::any_of(_SteeringWheels.begin(), _SteeringWheels.end(),
                                      [](const Engine::Handle<Wheel>& wheel) { return wheel && wheel->IsGrounded(); });
    if (grounded) HelpAngularVelocity();
    counterSteer = std::clamp(velocityAngle * Steer.HelpDriftIntensity, -maxAngle, maxAngle);
  } else {
    PivotOnTheSpot();
  }

  const bool rollingForward = speed >= SlowSpeed && std::abs(velocityAngle) < Sideways;
  const float slideRate =
      rollingForward && SteerFollowsSlide() ? (velocityAngle - PrevVelocityAngle()) * maxAngle / Sideways : 0.0f;
  const float lock = Steer.EnableSteerLimit && rollingForward ? Steer.SteerLimitCurve.Evaluate(speed) : 1.0f;
  const float target = std::clamp(counterSteer + lock * _Input.Horizontal * maxAngle, -maxAngle, maxAngle);

  const bool towardsVelocity = !assist ||
                               (_PrevSteerAngle > _CurrentSteerAngle && _CurrentSteerAngle > velocityAngle) ||
                               (_PrevSteerAngle < _CurrentSteerAngle && _CurrentSteerAngle < velocityAngle);
  const Engine::Curve& rateCurve = towardsVelocity ? Steer.SteerChangeSpeedToVelocity : Steer.SteerChangeSpeedFromVelocity;
  const float rate = rateCurve.Evaluate(std::abs(velocityAngle - _CurrentSteerAngle));

  _PrevSteerAngle = _CurrentSteerAngle;
  _CurrentSteerAngle = MathExtentions::MoveTowards(_CurrentSteerAngle, target, lock * rate * dt);
  // The slide term stays in the stored angle and is carried into the next step.
  _CurrentSteerAngle = std::clamp(_CurrentSteerAngle + slideRate, -maxAngle, maxAngle);
  for (const Engine::Handle<Wheel>& wheel : _SteeringWheels) {
    if (wheel) wheel->SetSteerAngle(_CurrentSteerAngle);
  }
}

void CarController::HelpAngularVelocity() {
  const float velocityAngle = VelocityAngle();
  const float horizontal = _Input.Horizontal;
  const float fullHelpSpeed = Steer.MaxSpeedForMaxAngularHelp;
  const float strength = horizontal * (fullHelpSpeed > 0 ? std::clamp(CurrentSpeed() / fullHelpSpeed, 0.0f, 1.0f) : 1.0f);
  const float yawRate = YawRate();
  float added = 0;
  // Steering towards the direction of travel: resist the car turning further into the slide.
  if (horizontal * velocityAngle >= 0 && std::abs(velocityAngle) < DriftHelpMaxAngle) {
    const float intoSlide = velocityAngle < 0 ? yawRate : -yawRate;
    added = strength * Steer.DriftResistanceCurve.Evaluate(intoSlide) *
            std::clamp(std::abs(velocityAngle) / DriftHelpFullAngle, 0.0f, 1.0f);
  }
  if (_Input.HandBrake) added += strength * Steer.HandBrakeAngularHelpCurve.Evaluate(-std::abs(yawRate));
  SetYawRate(yawRate + added);
}

// ---- visible steering wheel ----

void CarController::UpdateSteerWheelView() {
  if (!SteerWheel) return;
  const float share = Steer.MaxSteerAngle != 0 ? _CurrentSteerAngle / Steer.MaxSteerAngle : 0.0f;
  SteerWheel->SetLocalRotation(Engine::AngleAxis(_SteerWheelStartXAngle, Engine::Right) *
                               Engine::AngleAxis(share * SteerWheelMaxAngle, glm::vec3(0, 0, -1)));
}

}  // namespace Torvan
