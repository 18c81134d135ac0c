/*
 * Simulates one wheel around its engine collider. Each physics step reads the ground hit, derives
 * slip, ground and suspension travel from it, and then writes friction stiffness, brake torque and
 * anti-roll force back, so the reading must come before the writing. Driving calls mostly go
 * straight to the collider, but braking only stores a target that the step approaches. The visible
 * wheel is posed separately once per frame, and only while the vehicle is visible. Damage tilts
 * the view's children, and death switches the wheel off and drops its view as a loose body.
 */
#include "vehicles/Wheel.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "common/MathExtentions.h"
#include "vehicles/FieldRanges.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

namespace {
constexpr float SubstepSpeedThreshold = 40;  // m/s
constexpr int SubstepsBelow = 13;
constexpr int SubstepsAbove = 8;
constexpr float ViewFollowShare = 0.3f;  // of the gap to the collider pose, per frame
constexpr float AntiRollScale = 3;

// A divisor that is zero, negative or not a number gives 0, so the slip ratios stay finite.
float SafeRatio(float value, float divisor) { return divisor > 0 ? value / divisor : 0.0f; }

// Sane ranges of what a designer sets on a wheel and its collider.
constexpr float MaxBrake = 1e5f;            // N·m
constexpr float MaxBrakeSpeed = 1000;       // 1/s: above 1 / step the brake is on within one step
constexpr float MaxSpring = 1e6f;           // N/m
constexpr float MaxDamper = 1e5f;           // N·s/m
constexpr float MaxCenterOffset = 20;       // m from the wheel's object
constexpr float MaxFrictionSlip = 20;
constexpr float MaxFrictionValue = 5;       // × load

void ClampFriction(FieldRanges& ranges, Engine::WheelFrictionCurve& curve) {
  // ExtremumSlip is clamped first because it is the lower limit for AsymptoteSlip. Capping it at
  // half the maximum, 10 of 20, keeps that second range from being empty and the curve in order.
  ranges.Clamp(curve.ExtremumSlip, 1e-3f, MaxFrictionSlip / 2, "ExtremumSlip");
  ranges.Clamp(curve.ExtremumValue, 0, MaxFrictionValue, "ExtremumValue");
  ranges.Clamp(curve.AsymptoteSlip, curve.ExtremumSlip, MaxFrictionSlip, "AsymptoteSlip");
  ranges.Clamp(curve.AsymptoteValue, 0, MaxFrictionValue, "AsymptoteValue");
}

void ClampCollider(FieldRanges& ranges, Engine::WheelCollider& collider) {
  ranges.Clamp(collider.Mass, 0.5f, 1000, "Mass");
  ranges.Clamp(collider.Radius, 0.05f, 3, "Radius");
  ranges.Clamp(collider.ProbeRadius, 0, 3, "ProbeRadius");
  ranges.Clamp(collider.WheelDampingRate, 0, 1000, "WheelDampingRate");
  ranges.Clamp(collider.SuspensionDistance, 0, 2, "SuspensionDistance");
  ranges.Clamp(collider.Center.x, -MaxCenterOffset, MaxCenterOffset, "Center.x");
  ranges.Clamp(collider.Center.y, -MaxCenterOffset, MaxCenterOffset, "Center.y");
  ranges.Clamp(collider.Center.z, -MaxCenterOffset, MaxCenterOffset, "Center.z");
  ranges.Clamp(collider.Suspension.Spring, 0, MaxSpring, "Suspension.Spring");
  ranges.Clamp(collider.Suspension.Damper, 0, MaxDamper, "Suspension.Damper");
  ranges.Clamp(collider.Suspension.TargetPosition, 0, 1, "Suspension.TargetPosition");
  {
    // The scope puts its prefix before the field names that ClampFriction passes. The inner block
    // ends it before the sideways scope opens, so the two prefixes don't stack.
    FieldRanges::Scope scope(ranges, "ForwardFriction.");
    ClampFriction(ranges, collider.ForwardFriction);
  }
  FieldRanges::Scope scope(ranges, "SidewaysFriction.");
  ClampFriction(ranges, collider.SidewaysFriction);
}
}  // namespace

void Wheel::Reflect(Engine::FieldVisitor& v) {
  MoveableDO::Reflect(v);
  v.Visit("SteerPercent", SteerPercent);
  v.Visit("DriveWheel", DriveWheel);
  v.Visit("MaxBrakeTorque", MaxBrakeTorque);
  v.Visit("BrakeSpeed", BrakeSpeed);
  v.Visit("HandBrakeWheel", HandBrakeWheel);
  v.Visit("WheelView", WheelView);
  v.Visit("WheelHub", WheelHub);
  v.Visit("MaxVisualDamageAngle", MaxVisualDamageAngle);
  v.Visit("AntiRollBar", AntiRollBar);
  v.Visit("AntiRollWheel", AntiRollWheel);
  v.Visit("MaxSuspensionWheelAngle", MaxSuspensionWheelAngle);
  v.Visit("DependentSuspension", DependentSuspension);
}

void Wheel::OnCreate() {
  _Vehicle = GetComponentInParent<VehicleController>();
  if (!_Vehicle) {
    Engine::Log::Error("[Wheel] Parents without CarController");
    Destroy(*this);
    return;
  }
  _WheelCollider = GetComponent<Engine::WheelCollider>();
  if (!_WheelCollider) {
    Engine::Log::Error("[{}] Wheel without a WheelCollider on its object", GetSceneObject().Name);
    // Cleared so that the later callbacks, which test _Vehicle first, do nothing on a wheel about
    // to be destroyed.
    _Vehicle = nullptr;
    Destroy(*this);
    return;
  }
  // Runs before anything reads the collider, so the suspension position below is worked out from
  // values already in range.
  ClampRanges();
  _WheelCollider->ConfigureVehicleSubsteps(SubstepSpeedThreshold, SubstepsBelow, SubstepsAbove);
  _LocalPositionOnAwake = GetTransform().LocalPosition();
  InitDamageObject();
  _ViewChilds.clear();
  if (WheelView) {
    // SetDamage tilts these children rather than WheelView itself, whose rotation is rewritten on
    // each visual update.
    for (Engine::Transform* child : WheelView->Children()) _ViewChilds.emplace_back(child);
  }
  SetCurrentGroundConfig(DefaultGroundConfig());
  _ResetSubscription = _Vehicle->ResetVehicleAction.Add(*this, [this] { OnResetAction(); });
  ReadPose();
  _SuspensionPos = SuspensionPosition(_LocalPosition.y, _WheelCollider->Center.y, _WheelCollider->SuspensionDistance);
  // Both positions start equal, so setting up the wheel does not register as a suspension
  // movement.
  _PrevSuspensionPos = _SuspensionPos;
}

void Wheel::ClampRanges() {
  FieldRanges ranges;
  ranges.Clamp(SteerPercent, -1, 1, "SteerPercent");
  ranges.Clamp(MaxBrakeTorque, 0, MaxBrake, "MaxBrakeTorque");
  ranges.Clamp(BrakeSpeed, 0, MaxBrakeSpeed, "BrakeSpeed");
  ranges.Clamp(MaxVisualDamageAngle, -90, 90, "MaxVisualDamageAngle");
  ranges.Clamp(AntiRollBar, 0, 1, "AntiRollBar");
  ranges.Clamp(MaxSuspensionWheelAngle, -45, 45, "MaxSuspensionWheelAngle");
  {
    FieldRanges::Scope scope(ranges, "WheelCollider.");
    ClampCollider(ranges, *_WheelCollider);
  }
  ranges.Report(_Vehicle->GetSceneObject().Name + "/" + GetSceneObject().Name, "Wheel");
}

void Wheel::OnDestroy() {
  // The vehicle may already be gone when the wheel is destroyed, hence the check on the handle. A
  // subscription of 0 stands for none.
  if (_Vehicle && _ResetSubscription) _Vehicle->ResetVehicleAction.Remove(_ResetSubscription);
  _ResetSubscription = 0;
}

void Wheel::ReadPose() {
  // Needs a collider; callers check that first. The local position is in the space of the wheel's
  // own object, and OnAfterUpdate uses it directly as a target for WheelView.
  _WheelCollider->GetWorldPose(_Position, _Rotation);
  _LocalPosition = GetTransform().InverseTransformPoint(_Position);
}

// ---- physics step ----

void Wheel::OnPhysicsStep() {
  if (!_Vehicle || !_WheelCollider) return;
  Engine::WheelHit hit;
  if (_WheelCollider->GetGroundHit(hit)) {
    StepGrounded(hit);
    UpdateSuspension();
  } else {
    StepInAir();
  }
  const float dt = GetScene().GetRuntime().GetTime().FixedDeltaTime;
  // From here on the steps run in the air as well: the tyre cools, the stiffness follows the
  // default ground and the brake keeps building up. ApplyAntiRollForce tests for ground contact
  // itself.
  _WheelTemperature = NextTemperature(_WheelTemperature, _TemperatureTarget, dt);
  ApplyStiffness();
  ApplyBrake(dt);
  ApplyAntiRollForce();
}

void Wheel::StepInAir() {
  _CurrentForwardSlip = 0;
  _CurrentSidewaysSlip = 0;
  _SlipNormalized = 0;
  _ForwardSlipNormalized = 0;
  _SidewaysSlipNormalized = 0;
  SetCurrentGroundConfig(DefaultGroundConfig());
  // 0 means fully extended. After a jump the first grounded step therefore measures its change
  // from 0, so landing at a position of 0.6 gives a difference of 0.6, which VehicleSFX can turn
  // into a knock.
  _SuspensionPos = 0;
  _PrevSuspensionPos = 0;
  _SuspensionPosDiff = 0;
  _TemperatureTarget = 0;
}

void Wheel::StepGrounded(const Engine::WheelHit& hit) {
  _Hit = hit;
  // Averages with the previous value to smooth out spikes. A steady slip of 0.4 starting from 0
  // reads 0.2, 0.3, 0.35 and so on. The sign is dropped, so wheelspin and lock-up count alike.
  _CurrentForwardSlip = (_CurrentForwardSlip + std::abs(hit.ForwardSlip)) * 0.5f;
  _CurrentSidewaysSlip = (_CurrentSidewaysSlip + std::abs(hit.SidewaysSlip)) * 0.5f;
  _HitPoint = hit.Point;

  // A ratio of 1 is the slip at the curve's extremum; above it the tyre is past that point.
  _ForwardSlipNormalized = SafeRatio(_CurrentForwardSlip, _WheelCollider->ForwardFriction.ExtremumSlip);
  _SidewaysSlipNormalized = SafeRatio(_CurrentSidewaysSlip, _WheelCollider->SidewaysFriction.ExtremumSlip);
  _SlipNormalized = _ForwardSlipNormalized > _SidewaysSlipNormalized ? _ForwardSlipNormalized : _SidewaysSlipNormalized;

  IGroundEntity* entity = nullptr;
  if (const Engine::Collider* ground = hit.HitCollider.Get()) entity = GroundDetection::GetGroundEntity(ground->GetSceneObject());
  SetCurrentGroundConfig(entity ? entity->GetGroundConfig(hit.Point) : DefaultGroundConfig());

  // The tyre heats only beyond the asymptote slip, a later point than the ratio of 1 above, and
  // cools otherwise.
  _TemperatureTarget = HasForwardSlip() || HasSideSlip() ? 1.0f : 0.0f;
}

void Wheel::UpdateSuspension() {
  // From the compression itself: the visible pose is only worked out for frames that draw it.
  const Engine::WheelCollider& collider = *_WheelCollider;
  // Height of the wheel centre below the collider's centre. With Center.y at 0, 0.3 m of travel
  // and 0.1 m of compression it is -0.2, which SuspensionPosition turns into a third.
  const float localY = collider.Center.y - (collider.SuspensionDistance - collider.Compression());
  _PrevSuspensionPos = _SuspensionPos;
  _SuspensionPos = SuspensionPosition(localY, collider.Center.y, collider.SuspensionDistance);
  _SuspensionPosDiff = _SuspensionPos - _PrevSuspensionPos;
}

void Wheel::ApplyStiffness() {
  _WheelCollider->ForwardFriction.Stiffness = _GroundStiffness;
  // Spinning or locking the wheel also costs side grip. This needs the slip ratio of the current
  // step, so it has to follow StepGrounded or StepInAir.
  _WheelCollider->SidewaysFriction.Stiffness = _GroundStiffness * SidewaysStiffnessFactor(_ForwardSlipNormalized);
}

void Wheel::ApplyBrake(float dt) {
  _WheelCollider->SetBrakeTorque(NextBrakeTorque(_CurrentBrakeTorque, _WheelCollider->BrakeTorque(), BrakeSpeed, dt));
}

void Wheel::ApplyAntiRollForce() {
  if (!AntiRollWheel || !IsGrounded()) return;
  Engine::Rigidbody* body = _WheelCollider->AttachedRigidbody();
  if (!body) return;
  // The more compressed wheel is pushed up. Positions 0.7 and 0.4, a bar of 0.5 and a mass of 1500
  // give 0.3 * 0.5 * 3 * 1500 = 675. A partner linked back with the same bar gets the opposite
  // sign, so the pair resists roll without lifting the vehicle.
  const float share = (_SuspensionPos - AntiRollWheel->SuspensionPos()) * AntiRollBar * AntiRollScale * body->Mass;
  body->AddForceAtPosition(GetTransform().Up() * share, GetTransform().Position());
}

// ---- arithmetic ----

float Wheel::SidewaysStiffnessFactor(float forwardSlipNormalized) {
  // Full side grip up to a ratio of 1, then a linear drop: 1.5 gives 0.65, and 2 or more leaves
  // 0.3.
  return 0.3f + 0.7f * std::clamp(2.0f - forwardSlipNormalized, 0.0f, 1.0f);
}

float Wheel::NextBrakeTorque(float wanted, float current, float brakeSpeed, float dt) {
  // Braking builds up by a share of the gap per step, while release is immediate. Wanting 1000
  // from 0 with a speed of 10 and a step of 0.02 s gives 200, then 360. The clamp keeps a high
  // speed from overshooting.
  if (wanted > current) return current + (wanted - current) * std::clamp(brakeSpeed * dt, 0.0f, 1.0f);
  return wanted;
}

float Wheel::NextTemperature(float current, float target, float dt) {
  return MathExtentions::MoveTowards(current, target, TemperatureChangeSpeed * dt);
}

float Wheel::SuspensionPosition(float localY, float centerY, float distance) {
  // Without travel there is nothing to divide by. The negated test also catches a distance that is
  // not a number.
  if (!(distance > 0)) return 0;
  return std::clamp((localY - (centerY - distance)) / distance, 0.0f, 1.0f);
}

// ---- driving ----

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
  if ((DriveWheel || forceSetTroque) && _WheelCollider) _WheelCollider->SetMotorTorque(motorTorque);
}

void Wheel::SetSteerAngle(float steerAngle) {
  // SteerPercent scales the angle and may be negative, which makes the wheel steer opposite to the
  // others.
  if (IsSteeringWheel() && _WheelCollider) _WheelCollider->SetSteerAngle(SteerPercent * steerAngle);
}

// The argument is a share of MaxBrakeTorque, not a torque. The collider receives it through
// ApplyBrake on the next physics steps.
void Wheel::SetBrakeTorque(float brakeTorque) { _CurrentBrakeTorque = MaxBrakeTorque * brakeTorque; }

// Writes the same target as SetBrakeTorque, so whichever is called last before a physics step
// decides.
void Wheel::SetHandBrake(bool handBrake) { _CurrentBrakeTorque = handBrake && HandBrakeWheel ? MaxBrakeTorque : 0.0f; }

// ---- state ----

void Wheel::SetCurrentGroundConfig(const GroundConfigPtr& config) {
  // A null config is stored, but the stiffness of the last real ground stays in force, so grip
  // never depends on a missing config.
  if (config && config != _CurrentGroundConfig) _GroundStiffness = config->WheelStiffness;
  if (config != _CurrentGroundConfig) _CurrentGroundConfig = config;
}

GroundConfigPtr Wheel::DefaultGroundConfig() const { return GroundDetection::GetDefaultGroundConfig(); }

float Wheel::CurrentMaxSlip() const { return std::max(_CurrentForwardSlip, _CurrentSidewaysSlip); }

bool Wheel::HasForwardSlip() const {
  return _WheelCollider && _CurrentForwardSlip > _WheelCollider->ForwardFriction.AsymptoteSlip;
}

bool Wheel::HasSideSlip() const {
  return _WheelCollider && _CurrentSidewaysSlip > _WheelCollider->SidewaysFriction.AsymptoteSlip;
}

bool Wheel::IsGrounded() const { return !IsDead() && _WheelCollider && _WheelCollider->IsGrounded(); }

float Wheel::RPM() const { return _WheelCollider ? _WheelCollider->Rpm() : 0.0f; }

float Wheel::Radius() const { return _WheelCollider ? _WheelCollider->Radius : 0.0f; }

bool Wheel::IsSteeringWheel() const { return !Engine::Approximately(SteerPercent, 0.0f); }

// ---- visual update ----

float Wheel::CamberAngle() const {
  if (!DependentSuspension || !AntiRollWheel) {
    // Half travel means upright. At position 0.9 with a maximum of 10 degrees the lean is 4,
    // mirrored to -4 for a wheel on the left, so both sides lean symmetrically.
    const float lean = (_SuspensionPos - 0.5f) * MaxSuspensionWheelAngle;
    return GetTransform().LocalPosition().x < 0 ? -lean : lean;
  }
  const float own = _SuspensionPos;
  const float other = AntiRollWheel->SuspensionPos();
  // Both wheels of a rigid axle must tilt the same way, so the difference is always right minus
  // left. With 0.8 right, 0.4 left and a maximum of 10, each wheel gets 2 degrees.
  const bool rightOfOther = GetTransform().LocalPosition().x >= AntiRollWheel->GetTransform().LocalPosition().x;
  return MaxSuspensionWheelAngle * (rightOfOther ? own - other : other - own) * 0.5f;
}

void Wheel::OnAfterUpdate() {
  if (!_Vehicle || !_WheelCollider || !_Vehicle->VehicleIsVisible()) return;
  ReadPose();
  if (!WheelView) return;
  // Moves 0.3 of the way each frame to soften jolts: a gap of 10 cm shrinks to 7, then 4.9.
  const glm::vec3 viewPosition = WheelView->LocalPosition() + (_LocalPosition - WheelView->LocalPosition()) * ViewFollowShare;
  WheelView->SetLocalPosition(viewPosition);

  const float frameTime = GetScene().GetRuntime().GetTime().DeltaTime;
  // The remainder keeps the angle small, so precision does not suffer on long drives. It keeps its
  // sign, so reversing turns the wheel backwards.
  _CurrentRotateAngle = std::fmod(_CurrentRotateAngle + RPM() * frameTime * 6.28f, 360.0f);
  const glm::quat camberSteer =
      Engine::AngleAxis(CamberAngle(), Engine::Forward) * Engine::AngleAxis(_WheelCollider->SteerAngle(), Engine::Up);
  // The rightmost rotation acts first: the wheel spins about its axle, and the result is then
  // steered and cambered. Another order would make a steered wheel wobble. The hub below leaves
  // out the spin.
  WheelView->SetLocalRotation(camberSteer * Engine::AngleAxis(_CurrentRotateAngle, Engine::Right));
  if (WheelHub) {
    WheelHub->SetLocalPosition(viewPosition);
    WheelHub->SetLocalRotation(camberSteer);
  }
}

// ---- damage ----

void Wheel::SetDamage(float damage) {
  // The tilt is scaled by the clamped hit, worked out before the base call processes the damage.
  const float hit = GetClampedDamage(damage);
  MoveableDO::SetDamage(damage);
  if (!(InitHealth() > 0)) return;  // no 100 % reference to scale the tilt by
  // With a maximum of 20 degrees and 100 initial health, a hit of 25 adds 5 degrees. Each tilt is
  // multiplied onto the child's present rotation, so hits add up.
  const glm::quat tilt = Engine::AngleAxis(MaxVisualDamageAngle * (hit / InitHealth()), Engine::Up);
  for (const Engine::Handle<Engine::Transform>& child : _ViewChilds) {
    if (child) child->SetLocalRotation(child->LocalRotation() * tilt);
  }
}

void Wheel::DoDeath() {
  MoveableDO::DoDeath();
  _CurrentForwardSlip = 0;
  _CurrentSidewaysSlip = 0;
  _SlipNormalized = 0;
  _Hit = Engine::WheelHit{};
  // The component is switched off before the view is dropped, because the visual update would
  // otherwise keep writing a pose to a wheel that now belongs to physics.
  SetEnabled(false);
  if (_WheelCollider) _WheelCollider->SetEnabled(false);
  Detach();
}

void Wheel::Detach() {
  if (!WheelView) return;
  Engine::Rigidbody* vehicleBody = _Vehicle ? _Vehicle->RB() : nullptr;
  // The position is read while the view is still attached, and the velocity is then taken at that
  // point, so a spinning vehicle throws its wheel in the right direction.
  const glm::vec3 where = WheelView->Position();
  WheelView->SetParent(nullptr, true);
  // The search includes disabled components, so a collider kept off while the wheel is mounted is
  // found and enabled for the loose wheel.
  if (auto* collider = WheelView->GetComponentInChildren<Engine::MeshCollider>(true)) collider->SetEnabled(true);
  auto* body = WheelView->GetSceneObject().AddComponent<Engine::Rigidbody>();
  body->SetMass(_WheelCollider ? _WheelCollider->Mass : body->Mass);
  // A wheel torn off at speed keeps flying with the car instead of stopping in mid-air.
  if (vehicleBody) body->SetVelocity(vehicleBody->GetPointVelocity(where));
  if (_Vehicle) _Vehicle->IgnoreInWheels(*body);  // the other wheels do not ride on their own debris
}

void Wheel::OnResetAction() {
  // A wheel still turning at road speed would push the stopped car along once it lands.
  if (_WheelCollider) _WheelCollider->StopSpin();
  // The slip averages carry over from step to step, so they are cleared here to keep the skid from
  // before the reset out of the next values.
  _CurrentForwardSlip = 0;
  _CurrentSidewaysSlip = 0;
  _SlipNormalized = 0;
  SetCurrentGroundConfig(DefaultGroundConfig());
}

}  // namespace Torvan
