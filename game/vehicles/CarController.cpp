/*
 * Turns authored car settings into run-time tables at creation, then feeds one checked driver
 * sample per physics step through engine, transmission, brakes and steering. Creation also decides
 * whether the car is drivable, and the step and the manual gear commands return early when it is
 * not. Input queries made outside the step sample the driver afresh, without logging. The
 * arithmetic at the end is free of side effects and can be called on its own.
 */
#include "vehicles/CarController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "common/ActionExtentions.h"
#include "vehicles/FieldRanges.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {

constexpr float MaxSteerWheelAngle = 1440;  // degrees: four turns of the visible wheel

void AppendReason(std::string& reasons, const char* reason) {
  if (!reasons.empty()) reasons += ", ";
  reasons += reason;
}

/// `value` when finite, else 0 with `bad` set.
float Checked(float value, bool& bad) {
  if (std::isfinite(value)) return value;
  bad = true;
  return 0;
}

}  // namespace

void CarController::Reflect(Engine::FieldVisitor& v) {
  VehicleController::Reflect(v);
  v.Visit("TrailerConnectorMask", TrailerConnectorMask);
  v.Visit("TrailerConnectorPosition", TrailerConnectorPosition);
  v.Visit("SteerWheelMaxAngle", SteerWheelMaxAngle);
  v.Visit("SteerWheel", SteerWheel);
  v.Visit("Engine", Engine);
  v.Visit("EngineDamageableObject", EngineDamageableObject);
  v.Visit("Steer", Steer);
  v.Visit("Gearbox", Gearbox);
}

// ---- creation ----

void CarController::OnCreate() {
  VehicleController::OnCreate();
  // Clamping has to precede the gear table and torque split below, because both copy these
  // numbers. Changing the settings later does not update the copies.
  ClampRanges();
  if (!_CarControl) _CarControl = GetComponent<ICarControl>();

  // The table is offset by one so that reverse (-1) lands on index 0 and neutral on index 1. With
  // a final drive of 4, a reverse ratio of 3 and gears 3.5 and 2, it holds -12, 0, 14, 8, and
  // GearRatio(1) reads 14.
  _AllGearsRatio.clear();
  _AllGearsRatio.push_back(Gearbox.MainRatio * -Gearbox.ReversGearRatio);
  _AllGearsRatio.push_back(0);
  for (float ratio : Gearbox.GearsRatio) _AllGearsRatio.push_back(ratio * Gearbox.MainRatio);

  _DriveWheels.clear();
  for (const Engine::Handle<Wheel>& wheel : Wheels) {
    if (wheel && wheel->DriveWheel) _DriveWheels.push_back(wheel);
  }

  // The check looks at _DriveWheels, so it must follow the loop that fills it.
  _Drivable = CheckAuthoring();
  // The torque is shared equally: 400 over two driven wheels gives 200 each. The empty case avoids
  // dividing by zero.
  _MaxMotorTorque = _DriveWheels.empty() ? 0.0f : Engine.MaxMotorTorque / static_cast<float>(_DriveWheels.size());
  _BoostAmount = Engine.BoostAmount;
  // Idle from the start, as after a reset: an engine below idle would make first gear drop out.
  _EngineRPM = Engine.MinRPM;
  _TargetRPM = Engine.MinRPM;
  SetupSteering();
}

void CarController::ClampRanges() {
  FieldRanges ranges;
  ranges.Clamp(SteerWheelMaxAngle, -MaxSteerWheelAngle, MaxSteerWheelAngle, "SteerWheelMaxAngle");
  {
    FieldRanges::Scope scope(ranges, "Engine.");
    Engine.ClampRanges(ranges);
  }
  {
    FieldRanges::Scope scope(ranges, "Steer.");
    Steer.ClampRanges(ranges);
  }
  {
    FieldRanges::Scope scope(ranges, "Gearbox.");
    Gearbox.ClampRanges(ranges);
  }
  ranges.Report(GetSceneObject().Name, "CarController");
}

bool CarController::CheckAuthoring() {
  std::string reasons;
  if (Engine.MotorTorqueFromRpmCurve.Empty()) AppendReason(reasons, "no torque curve (Engine.MotorTorqueFromRpmCurve)");
  if (Gearbox.GearsRatio.empty()) AppendReason(reasons, "no gears (Gearbox.GearsRatio)");
  // The negated test also catches NaN, for which ratio > 0 is false; isfinite rules out infinity.
  const bool badRatio = std::any_of(Gearbox.GearsRatio.begin(), Gearbox.GearsRatio.end(),
                                    [](float ratio) { return !(ratio > 0 && std::isfinite(ratio)); });
  if (badRatio) AppendReason(reasons, "a gear ratio not above 0 (Gearbox.GearsRatio)");
  if (!(Gearbox.MainRatio > 0 && std::isfinite(Gearbox.MainRatio))) AppendReason(reasons, "no final drive (Gearbox.MainRatio)");
  if (_DriveWheels.empty()) AppendReason(reasons, "no driven wheel (Wheel.DriveWheel)");
  if (reasons.empty()) return true;
  Engine::Log::Error("[{}] CarController refused, the car will not drive: {}", GetSceneObject().Name, reasons);
  return false;
}

void CarController::CheckSteerCurves() const {
  std::string missing;
  // The limit curve is asked for only when the limit is switched on.
  if (Steer.EnableSteerLimit && Steer.SteerLimitCurve.Empty()) AppendReason(missing, "SteerLimitCurve");
  if (Steer.SteerChangeSpeedToVelocity.Empty()) AppendReason(missing, "SteerChangeSpeedToVelocity");
  if (Steer.SteerChangeSpeedFromVelocity.Empty()) AppendReason(missing, "SteerChangeSpeedFromVelocity");
  if (Steer.HandBrakeAngularHelpCurve.Empty()) AppendReason(missing, "HandBrakeAngularHelpCurve");
  if (Steer.DriftResistanceCurve.Empty()) AppendReason(missing, "DriftResistanceCurve");
  if (missing.empty()) return;
  Engine::Log::Error("[{}] CarController without steering curves (read as 0): {}", GetSceneObject().Name, missing);
}

void CarController::SetupSteering() {
  _SteeringWheels.clear();
  _WheelMaxSteerAngle = 0;
  // One entry per slot of Wheels, empty handles included, so that both lists share the same index.
  _AntiLock.assign(Wheels.size(), AntiLockState{});
  for (const Engine::Handle<Wheel>& wheel : Wheels) {
    if (!wheel || !wheel->IsSteeringWheel()) continue;
    _SteeringWheels.push_back(wheel);
    // The magnitude counts, since a wheel may steer the opposite way: 35 and -10 give 35.
    _WheelMaxSteerAngle = std::max(_WheelMaxSteerAngle, std::abs(wheel->SteerPercent));
  }
  if (SteerWheel) _SteerWheelStartXAngle = SteerWheel->LocalEulerAngles().x;
  // A refused car has already logged its error and never reaches the steering step, so its curves
  // are not checked.
  if (_Drivable) CheckSteerCurves();
}

// ---- step and reset ----

void CarController::OnPhysicsStep() {
  VehicleController::OnPhysicsStep();
  if (!_Drivable) return;
  const float dt = GetScene().GetRuntime().GetTime().FixedDeltaTime;
  _Input = ReadDriver(true);
  EngineStep(dt);
  TransmissionStep(dt);
  BrakeStep(dt);
  SteeringStep(dt);
  UpdateSteerWheelView();
}

void CarController::ResetVehicle() {
  VehicleController::ResetVehicle();
  _EngineRPM = Engine.MinRPM;
  SetCurrentGear(0);
}

// ---- driver ----

ICarControl* CarController::CarControl() const {
  // The cast is redone only when the object behind the handle differs from the one it was last
  // made for.
  const Engine::Object* target = _CarControl.GetObject();
  if (target != _CarControlCastFor) {
    _CarControlCastFor = target;
    _CarControlCast = _CarControl.Get();
  }
  // After SetCarControl(nullptr) both pointers compared above are null, so the old cast is still
  // stored; testing target keeps it from being returned.
  return target ? _CarControlCast : nullptr;
}

void CarController::SetCarControl(ICarControl* driver) {
  _CarControl = driver;
  _CarControlCastFor = nullptr;  // a new driver may live where a destroyed one did
}

CarController::DriverInput CarController::ReadDriver(bool report) const {
  DriverInput input;
  const ICarControl* driver = CarControl();
  if (!driver || _BlockControl) return input;
  bool bad = false;
  // Checked comes before the clamp because std::clamp passes NaN through. An infinite value
  // therefore reads as 0, not as the range's end.
  input.Acceleration = std::clamp(Checked(driver->Acceleration(), bad), 0.0f, 1.0f);
  input.BrakeReverse = std::clamp(Checked(driver->BrakeReverse(), bad), 0.0f, 1.0f);
  input.Horizontal = std::clamp(Checked(driver->Horizontal(), bad), -1.0f, 1.0f);
  input.HandBrake = driver->HandBrake();
  input.Boost = driver->Boost();
  // Only reporting reads touch the flag: it is set by the first bad sample, which logs, and
  // cleared by the next good one. A blocked or absent driver returns earlier and leaves it
  // unchanged.
  if (report) {
    if (bad && !_ReportedBadInput) {
      Engine::Log::Error("[{}] driver gave a non-finite control value; it is read as 0", GetSceneObject().Name);
    }
    _ReportedBadInput = bad;
  }
  return input;
}

bool CarController::InHandBrake() const { return ReadDriver(false).HandBrake; }

float CarController::HorizontalControl() const { return ReadDriver(false).Horizontal; }

// ---- gearbox commands ----

float CarController::GearRatio(std::int32_t gear) const {
  const std::int32_t index = gear + 1;
  if (index < 0 || index >= static_cast<std::int32_t>(_AllGearsRatio.size())) return 0;
  return _AllGearsRatio[static_cast<std::size_t>(index)];
}

void CarController::SetCurrentGear(std::int32_t gear) {
  if (gear == _CurrentGear) return;
  // The gear is stored before the event is raised, so a listener that reads CurrentGear sees the
  // new one.
  _CurrentGear = gear;
  ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

void CarController::NextGear() {
  if (!_Drivable || InChangeGear()) return;
  // With five forward gears, gear 4 may still go up and gear 5 may not.
  if (_CurrentGear >= static_cast<std::int32_t>(Gearbox.GearsRatio.size())) return;
  SetCurrentGear(_CurrentGear + 1);
  _ChangeGearTimer = Gearbox.ChangeUpGearTime;
  PlayBackfireWithProbability();
}

void CarController::PrevGear() {
  if (!_Drivable || InChangeGear()) return;
  if (_CurrentGear < 0) return;
  SetCurrentGear(_CurrentGear - 1);
  _ChangeGearTimer = Gearbox.ChangeDownGearTime;
}

void CarController::PlayBackfireWithProbability(float probability) {
  // The comparison includes equality, so a probability of 1 fires on every draw.
  if (GetScene().GetRuntime().GetRandom().Value() <= probability) ActionExtentions::SafeInvoke(BackFireAction);
}

// ---- derived state ----

float CarController::EngineHealth() const {
  const DamageableObject* part = EngineDamageableObject.Get();
  // A part that is not yet initialised counts as full health, so its health value is not read too
  // early.
  if (!part || !part->IsInited()) return 1;
  return part->HealthPercent();
}

float CarController::CurrentMotorTorque() const {
  // The curve's input is in thousands of rev/min: 3500 is looked up at 3.5. If that gives 0.8, a
  // turbo pressure of 0.5 with an additional torque of 0.4 raises it to 0.8 × 1.2 = 0.96.
  float torque = Engine.MotorTorqueFromRpmCurve.Evaluate(_EngineRPM * 0.001f);
  torque *= 1 + _CurrentTurbo * Engine.TurboAdditionalTorque;
  if (_InBoost) torque *= 1 + Engine.BoostAdditionalPower;
  // With TCS at 0 the stored factor is ignored, whatever its last value.
  if (Steer.TCS > 0) torque *= _TCSMultiplayer;
  return torque;
}

// ---- arithmetic ----

float CarController::TCSFactor(float tcs, float averageForwardSlipNormalized) {
  // For tcs 1 the factor stays 1 up to a slip of 1, is 0.6 at 1.2 and reaches 0 at 1.5.
  return std::clamp(4 - tcs - 2 * averageForwardSlipNormalized, 0.0f, 1.0f);
}

float CarController::NextTCSMultiplayer(float current, float target, float dt) {
  // A driven wheel spins up within one step once the torque passes the grip, so a factor set
  // straight from the slip switches the drive fully off and on every few steps.
  const float rate = target < current ? TCSCutRate : TCSRestoreRate;
  // At dt 0.02 a cut from 1 towards 0 gives 0.8, and a recovery from 0.8 towards 1 gives 0.82.
  // Clamping the share keeps a long step from overshooting the target.
  return current + (target - current) * std::clamp(rate * dt, 0.0f, 1.0f);
}

// A higher setting releases the wheel sooner: the threshold is 2.8 at abs 0 and 1.6 at abs 1.
float CarController::ABSSlipThreshold(float abs) { return 2.8f - 1.2f * abs; }

float CarController::LimitedWheelTorque(float torque, float matchedRpm, float band, float wheelRpm) {
  // With no matched speed, or a wheel turning against it, the torque passes unlimited.
  if (matchedRpm == 0 || matchedRpm * wheelRpm < 0) return torque;
  const float q = std::abs(wheelRpm) / (band + std::abs(matchedRpm));
  // With matchedRpm 1000 and band 200, a wheel below 1200 gets full torque, at 1200 it gets 0, and
  // at 1500 (q = 1.25) it gets -0.25 of the torque, which slows it.
  return q >= 1 ? torque * (1 - q) : torque;
}

}  // namespace Torvan
