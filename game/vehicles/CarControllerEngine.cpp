// The powertrain phases of CarController's step: engine, transmission, automatic gearbox.

#include <algorithm>
#include <cmath>

#include "Engine/Core/MathUtil.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {
constexpr float LimiterBandRpm = 400;      // wheel-speed band above the engine-matched speed, × ratio
constexpr float FreeRevStepRpm = 1000;     // an unloaded engine heads this far above itself at full throttle
constexpr float EngineLoadSpanRpm = 300;   // target gap that counts as full load
constexpr float MinTurboThrottle = 0.2f;
constexpr float FastRateThrottle = 0.1f;
constexpr float UpshiftMaxSlip = 0.9f;     // normalised forward slip of a driven wheel
constexpr float DownshiftFromFirstMargin = 10;  // rev/min below idle before first drops out
constexpr float StandstillSpeed = 1;       // m/s

float Share(float rate, float dt) { return std::clamp(rate * dt, 0.0f, 1.0f); }
}  // namespace

// ---- engine ----

void CarController::EngineStep(float dt) {
  SamplePedals();
  UpdateTractionControl(_CurrentAcceleration, dt);
  _CurrentAcceleration *= EngineHealth();
  StepCutOff(dt);
  const float wheelRpm = DrivenWheelSpeed();
  _EngineLoad = 0;
  if (!_InCutOff) FollowWheels(wheelRpm, dt);
  if (_EngineRPM >= Engine.CutOffRPM) {
    PlayBackfireWithProbability();
    _InCutOff = true;
    _CutOffTimer = Engine.CutOffTime;
  }
  StepTurbo(dt);
  StepBoost(dt);
}

void CarController::SamplePedals() {
  // Reversing with an automatic gearbox, the brake pedal is the throttle and the other way round.
  const bool swapped = Gearbox.AutomaticGearBox && _CurrentGear < 0;
  _CurrentAcceleration = swapped ? _Input.BrakeReverse : _Input.Acceleration;
  _CurrentBrake = swapped ? _Input.Acceleration : _Input.BrakeReverse;
}

void CarController::UpdateTractionControl(float pedalThrottle, float dt) {
  if (!(Steer.TCS > 0) || !(pedalThrottle > 0.1f)) {
    _TCSMultiplayer = 1;
    return;
  }
  float slip = 0;
  int count = 0;
  for (const Engine::Handle<Wheel>& wheel : _DriveWheels) {
    if (!wheel) continue;
    slip += wheel->ForwardSlipNormalized();
    ++count;
  }
  const float target = TCSFactor(Steer.TCS, count > 0 ? slip / static_cast<float>(count) : 0.0f);
  _TCSMultiplayer = NextTCSMultiplayer(_TCSMultiplayer, target, dt);
}

void CarController::StepCutOff(float dt) {
  if (!_InCutOff) return;
  if (_CutOffTimer > 0) {
    _CutOffTimer -= dt;
    _EngineRPM += (Engine.TargetCutOffRPM - _EngineRPM) * Share(Engine.RPMEngineToRPMWheelsFast, dt);
  } else {
    _EngineRPM = Engine.TargetCutOffRPM;
    _InCutOff = false;
  }
}

float CarController::DrivenWheelSpeed() const {
  float sum = 0;
  int count = 0;
  for (const Engine::Handle<Wheel>& wheel : _DriveWheels) {
    if (!wheel || !wheel->Enabled()) continue;  // a dead wheel is disabled
    sum += wheel->RPM();
    ++count;
  }
  return count > 0 ? sum / static_cast<float>(count) : Engine.MinRPM;
}

void CarController::FollowWheels(float wheelRpm, float dt) {
  float target = 0;
  if (!(!Gearbox.HasRGear && _CurrentGear == -1)) {
    const bool coupled = wheelRpm * static_cast<float>(_CurrentGear) > 0 || _Input.HandBrake;
    _FreeRevving = !coupled;
    target = coupled ? std::abs(wheelRpm) * std::abs(GearRatio(_CurrentGear))
                     : (_EngineRPM + FreeRevStepRpm) * _CurrentAcceleration;
  }
  _TargetRPM = std::clamp(target, Engine.MinRPM, Engine.MaxRPM);
  const bool revving = std::abs(_CurrentAcceleration) > FastRateThrottle && _TargetRPM > _EngineRPM;
  const float rate = revving ? Engine.RPMEngineToRPMWheelsFast : Engine.RPMEngineToRPMWheelsSlow;
  _EngineLoad = std::clamp(_TargetRPM - _EngineRPM, -EngineLoadSpanRpm, EngineLoadSpanRpm) / EngineLoadSpanRpm *
                _CurrentAcceleration;
  _EngineRPM += (_TargetRPM - _EngineRPM) * Share(rate, dt);
}

void CarController::StepTurbo(float dt) {
  if (!Engine.EnableTurbo) return;
  const float pressure = Engine.CutOffRPM > 0 ? std::clamp(_EngineRPM / Engine.CutOffRPM, 0.0f, 1.0f) : 0.0f;
  const float target = InChangeGear() || _CurrentAcceleration < MinTurboThrottle ? 0.0f : pressure;
  const float rate = target > _CurrentTurbo ? pressure * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
  _CurrentTurbo += (target - _CurrentTurbo) * Share(rate, dt);
}

void CarController::StepBoost(float dt) {
  _InBoost = Engine.EnableBoost && _Input.Boost && _BoostAmount > 0;  // _Input is empty without a driver or when blocked
  if (_InBoost) _BoostAmount = std::max(_BoostAmount - dt, 0.0f);
}

// ---- transmission ----

void CarController::TransmissionStep(float dt) {
  // No engine braking: a closed throttle leaves the driven wheels free.
  if (Engine::Approximately(_CurrentAcceleration, 0) || (!Gearbox.HasRGear && _CurrentGear < 0)) {
    for (const Engine::Handle<Wheel>& wheel : _DriveWheels) {
      if (wheel) wheel->SetMotorTorque(0);
    }
  } else {
    const float ratio = GearRatio(_CurrentGear);
    const float torque = InChangeGear() ? 0.0f : _CurrentAcceleration * CurrentMotorTorque() * _MaxMotorTorque * ratio;
    const float matched = ratio != 0 ? _EngineRPM / ratio : 0.0f;
    const float band = ratio != 0 ? std::abs(LimiterBandRpm / ratio) : 0.0f;
    for (const Engine::Handle<Wheel>& wheel : _DriveWheels) {
      if (wheel) wheel->SetMotorTorque(LimitedWheelTorque(torque, matched, band, wheel->RPM()));
    }
  }
  if (_ChangeGearTimer > 0) _ChangeGearTimer -= dt;
  if (!(_ChangeGearTimer > 0) && Gearbox.AutomaticGearBox) AutomaticGearbox();
}

// ---- automatic gearbox ----

void CarController::AutomaticGearbox() {
  bool slipping = false;
  bool grounded = false;
  float rpmSum = 0;
  for (const Engine::Handle<Wheel>& wheel : _DriveWheels) {
    if (!wheel) continue;
    slipping = slipping || wheel->ForwardSlipNormalized() > UpshiftMaxSlip;
    grounded = grounded || wheel->IsGrounded();
    rpmSum += wheel->RPM();
  }
  const auto forwardGears = static_cast<std::int32_t>(Gearbox.GearsRatio.size());
  // An engine revving freely against wheels that turn the other way says nothing about road
  // speed: shifting up on it (or on what is left of it once the wheels turn) would leave a car
  // rolling back in a high gear with no pull. The wheels themselves must turn it past the shift point.
  const bool revsFromWheels = _CurrentGear == 0 || (!_FreeRevving && _TargetRPM > Engine.RPMToNextGear);
  if (grounded && !slipping && revsFromWheels && _EngineRPM > Engine.RPMToNextGear && _CurrentGear >= 0 &&
      _CurrentGear < forwardGears) {
    NextGear();
  } else if (_CurrentGear > 1 || (_CurrentGear == 1 && _EngineRPM + DownshiftFromFirstMargin <= Engine.MinRPM)) {
    const float lowerGearRpm = _EngineRPM / GearRatio(_CurrentGear) * GearRatio(_CurrentGear - 1);
    if (Engine.RPMToNextGear > lowerGearRpm + Engine.RPMToPrevGearDiff) PrevGear();
  }
  SelectGearFromRest(rpmSum);
}

void CarController::SelectGearFromRest(float drivenWheelRpmSum) {
  if (_CurrentGear == 0) {
    if (_CurrentBrake > 0) {
      SetCurrentGear(-1);
      return;
    }
    if (_CurrentAcceleration > 0) {
      SetCurrentGear(1);
      return;
    }
  }
  // Braked wheels stop turning long before the car does: reverse is left only once the car itself
  // no longer rolls backwards, or the throttle pedal (the brake in reverse) would select first
  // gear at speed.
  const bool reverseDone = _CurrentGear < 0 && drivenWheelRpmSum >= 0 && VehicleDirection() >= 0;
  const bool stopped = reverseDone || CurrentSpeed() < StandstillSpeed;
  if (stopped && Engine::Approximately(_CurrentAcceleration, 0)) SetCurrentGear(0);
}

}  // namespace Torvan
