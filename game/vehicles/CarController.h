#pragma once
// The drivable car: a vehicle with an engine, a gearbox, brakes, steering and driver aids,
// driven through whatever ICarControl is installed as its driver.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"
#include "common/Action.h"
#include "damage/DamageableObject.h"
#include "vehicles/EngineConfig.h"
#include "vehicles/GearboxConfig.h"
#include "vehicles/ICarControl.h"
#include "vehicles/SteerConfig.h"
#include "vehicles/TrailerController.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

class Wheel;

/// Each physics step, after the vehicle's own measurement: engine, transmission (with the
/// automatic gearbox), brakes, steering, then the visible steering wheel.
///
/// A car needs a torque curve, at least one forward gear, a final drive above 0 and a driven
/// wheel. Without them it logs one error line naming the object and what is missing, and stays
/// inert (it measures like any vehicle but never drives, brakes or steers); IsDrivable() is
/// false then. Missing steering curves are one error line too; such a curve reads as 0. Numbers
/// outside their sane range (see the config records) are clamped at creation, with one error
/// line "[<car>] CarController: <field> <value> clamped to <result>; ...".
class CarController : public VehicleController {
 public:
  // ---- authored: trailer coupling ----
  /// 32-bit set of physics layers whose colliders are trailer couplings.
  std::int32_t TrailerConnectorMask = 0;
  /// The car's hitch point; optional (a car without one cannot tow).
  Engine::Handle<Engine::Transform> TrailerConnectorPosition;

  // ---- authored: visible steering wheel ----
  /// Degrees the visible steering wheel turns at full lock.
  float SteerWheelMaxAngle = 0;
  /// The visible steering wheel; optional.
  Engine::Handle<Engine::Transform> SteerWheel;

  // ---- authored: powertrain and chassis ----
  /// Torque curve, rev range, limiter, turbo, boost and shift points; the curve is required.
  EngineConfig Engine;
  /// The part whose health scales the throttle; optional (full health without it).
  Engine::Handle<DamageableObject> EngineDamageableObject;
  /// Steering rates and lock, assists, ABS and TCS; its curves are required.
  SteerConfig Steer;
  /// Ratios and shift times; at least one forward gear and a final drive above 0 are required.
  GearboxConfig Gearbox;

  // ---- events ----
  /// After every couple or uncouple done by TryConnectDisconnectTrailer.
  Action<> OnConnectTrailer;
  /// A backfire: at a limiter hit or an upshift, by Engine.ProbabilityBackfire.
  Action<> BackFireAction;
  /// With the new gear, whenever CurrentGear takes a different value.
  Action<std::int32_t> OnChangeGearAction;

  void Reflect(Engine::FieldVisitor& v) override;
  /// The vehicle's creation, then the driver look-up, gear table, driven wheels, engine and
  /// steering set-up, and the authoring checks.
  void OnCreate() override;
  /// The vehicle's step, then (when drivable) engine, transmission, brakes, steering and the
  /// steering-wheel visual.
  void OnPhysicsStep() override;
  /// The vehicle's reset, then idle engine speed and neutral (raising OnChangeGearAction when
  /// the gear changes). Boost is not refilled; the steering state is kept.
  void ResetVehicle() override;

  /// A collider on a layer of TrailerConnectorMask that belongs to a rigid body came into one of
  /// the car's trigger volumes: a coupling is in reach (NearestTrailer: the TrailerController on
  /// that body's object, or none).
  void OnTriggerEnter(Engine::Collider& other) override;
  /// Such a collider left: nothing in reach any more, unless a trailer is coupled.
  void OnTriggerExit(Engine::Collider& other) override;

  /// Uncouples the coupled trailer, else couples the nearest one, then raises OnConnectTrailer;
  /// with neither, nothing happens and no event is raised.
  virtual void TryConnectDisconnectTrailer();

  // ---- driver ----
  /// The driver; absent once its component is destroyed (the car then coasts).
  ICarControl* CarControl() const;
  /// Installs `driver` (nullptr: none). Drivers that are not components cannot be held.
  void SetCarControl(ICarControl* driver);
  /// While true every driver input reads as 0 (throttle, brake, hand brake, boost, steering).
  bool BlockControl() const { return _BlockControl; }
  void SetBlockControl(bool block) { _BlockControl = block; }
  /// A driver exists, holds its hand brake, and control is not blocked.
  bool InHandBrake() const;
  /// The driver's steering, -1..1; 0 without a driver, with BlockControl or for a non-finite value.
  float HorizontalControl() const;

  // ---- gearbox ----
  /// Up one gear unless shifting or in top gear; starts the up-shift time and may backfire.
  void NextGear();
  /// Down one gear unless shifting or in reverse (neutral goes to reverse even without a reverse
  /// gear); starts the down-shift time.
  void PrevGear();
  /// -1 reverse, 0 neutral, 1..number of forward gears.
  std::int32_t CurrentGear() const { return _CurrentGear; }
  /// CurrentGear + 1, the index into the gear table.
  std::int32_t CurrentGearIndex() const { return _CurrentGear + 1; }
  /// A shift is in progress: no drive torque, no turbo build-up, no further shift.
  bool InChangeGear() const { return _ChangeGearTimer > 0; }
  /// Overall ratio of `gear` (gear × final drive; negative in reverse, 0 in neutral); 0 for a
  /// gear the car does not have.
  float GearRatio(std::int32_t gear) const;

  // ---- engine ----
  /// Draws a uniform number in [0, 1] and raises BackFireAction when it is <= `probability`.
  void PlayBackfireWithProbability(float probability);
  void PlayBackfireWithProbability() { PlayBackfireWithProbability(Engine.ProbabilityBackfire); }
  /// rev/min, the engine speed.
  float EngineRPM() const { return _EngineRPM; }
  /// rev/min, the speed the engine heads to (held while the limiter is engaged).
  float TargetRPM() const { return _TargetRPM; }
  /// About -1..1: how hard the engine pulls towards its target; 0 while the limiter is engaged.
  float EngineLoad() const { return _EngineLoad; }
  /// The rev limiter is engaged: from the step EngineRPM reaches Engine.CutOffRPM until
  /// Engine.CutOffTime has run out.
  bool InCutOff() const { return _InCutOff; }
  float MaxRPM() const { return Engine.MaxRPM; }
  float MinRPM() const { return Engine.MinRPM; }
  /// 0..1, effective throttle: pedal × EngineHealth.
  float CurrentAcceleration() const { return _CurrentAcceleration; }
  /// 0..1, effective brake pedal.
  float CurrentBrake() const { return _CurrentBrake; }
  /// 0..1, turbo pressure.
  float CurrentTurbo() const { return _CurrentTurbo; }
  /// s of boost left.
  float BoostAmount() const { return _BoostAmount; }
  /// Boosting in the last step.
  bool InBoost() const { return _InBoost; }
  /// Torque factor: curve × turbo × boost × traction control, computed on read.
  float CurrentMotorTorque() const;
  /// 0..1, health share of EngineDamageableObject; 1 without one.
  float EngineHealth() const;

  // ---- chassis and aids ----
  /// 0..1 traction-control torque factor (1 when TCS is off or idle); eases towards what the
  /// driven wheels' slip calls for rather than switching.
  float TCSMultiplayer() const { return _TCSMultiplayer; }
  /// ABS released at least one wheel in the last step.
  bool ABSIsActive() const { return _ABSIsActive; }
  /// Degrees, the steer angle handed to the steering wheels (before their SteerPercent).
  float CurrentSteerAngle() const { return _CurrentSteerAngle; }
  /// The largest |SteerPercent| among the steering wheels, recorded at creation.
  float WheelMaxSteerAngle() const { return _WheelMaxSteerAngle; }
  /// False when the car was refused at creation (see the class comment).
  bool IsDrivable() const { return _Drivable; }

  /// The wheels the engine drives and the wheels that steer, found at the car's first frame.
  const std::vector<Engine::Handle<Wheel>>& DriveWheels() const { return _DriveWheels; }
  const std::vector<Engine::Handle<Wheel>>& SteeringWheels() const { return _SteeringWheels; }

  // ---- trailer ----
  /// A trailer coupling is in reach.
  bool CanConnectTrailer() const { return _CanConnectTrailer; }
  /// The coupled trailer, or none.
  TrailerController* ConnectedTrailer() const { return _ConnectedTrailer.Get(); }
  /// The trailer in reach, or none.
  TrailerController* NearestTrailer() const { return _NearestTrailer.Get(); }

  // ---- the arithmetic of a step, for reuse and tests ----
  /// 1/s: traction control closes towards a lower factor at this rate and opens again at the
  /// slower restore rate, both as an exponential approach.
  static constexpr float TCSCutRate = 10;
  static constexpr float TCSRestoreRate = 5;
  /// When ABS releases a wheel, its brake demand is capped from then on at this share of the
  /// torque that made it slip; the cap grows back towards full brake at ABSCeilingRecoveryRate
  /// (1/s, a share of itself) while the wheel grips, and is lifted when the brake is let go.
  static constexpr float ABSCeilingShare = 0.7f;
  static constexpr float ABSCeilingRecoveryRate = 0.3f;

  /// Traction-control factor the slip calls for: (4 - tcs - 2 × averageSlip) clamped to 0..1.
  static float TCSFactor(float tcs, float averageForwardSlipNormalized);
  /// The traction-control factor after one step of `dt` s: `current` moved towards `target` by
  /// the share TCSCutRate × dt of the gap (down) or TCSRestoreRate × dt (up), clamped to 0..1.
  static float NextTCSMultiplayer(float current, float target, float dt);
  /// Normalised forward slip above which ABS releases a wheel: 2.8 - 1.2 × abs.
  static float ABSSlipThreshold(float abs);
  /// One driven wheel's torque: `torque`, or torque × (1 - q) once the wheel turns the way of
  /// the engine-matched speed `matchedRpm` at q = |wheelRpm| / (band + |matchedRpm|) >= 1.
  static float LimitedWheelTorque(float torque, float matchedRpm, float band, float wheelRpm);

 protected:
  /// The driver's values for one step, already checked: non-finite values read as 0 and
  /// everything is kept within its range.
  struct DriverInput {
    float Acceleration = 0;
    float BrakeReverse = 0;
    float Horizontal = 0;
    bool HandBrake = false;
    bool Boost = false;
  };
  /// The driver's checked values; all zero without a driver or with BlockControl. With
  /// `report`, a non-finite value logs one error line per bad spell.
  DriverInput ReadDriver(bool report) const;

  // Phases of the physics step, in their order; derived vehicles may run them selectively.
  void EngineStep(float dt);
  void TransmissionStep(float dt);
  void BrakeStep(float dt);
  void SteeringStep(float dt);
  void UpdateSteerWheelView();
  /// Yaw assist while sliding in assist mode; called only from the steering step.
  void HelpAngularVelocity();
  /// Whether the steer angle follows each step's change of VelocityAngle (the car's counter-steer
  /// into a slide). A vehicle whose own lean moves its VelocityAngle (a bike) answers false: fed
  /// back through the lean it steers for, the term would rock it from side to side.
  virtual bool SteerFollowsSlide() const { return true; }

 private:
  /// Clamps absurd authored numbers into range with one error line naming each field.
  void ClampRanges();
  bool CheckAuthoring();
  void CheckSteerCurves() const;
  void SetupSteering();
  void SetCurrentGear(std::int32_t gear);
  // Engine phases.
  void SamplePedals();
  void UpdateTractionControl(float pedalThrottle, float dt);
  void StepCutOff(float dt);
  float DrivenWheelSpeed() const;
  void FollowWheels(float wheelRpm, float dt);
  void StepTurbo(float dt);
  void StepBoost(float dt);
  // Gearbox phases.
  void AutomaticGearbox();
  void SelectGearFromRest(float drivenWheelRpmSum);
  // Brake phases.
  struct AntiLockState {
    float Ceiling = 1;       // share of MaxBrakeTorque the wheel may get
    bool Releasing = false;  // released in the last step
  };
  /// The brake demand of one foot-braked wheel under ABS.
  float AntiLockDemand(AntiLockState& state, const Wheel& wheel, float threshold, float dt);
  // Steering phases.
  bool AssistMode() const;
  void PivotOnTheSpot();
  void SetYawRate(float yawRate);
  float YawRate() const;

  Engine::Handle<ICarControl> _CarControl;
  // The driver's interface, cast once per driver rather than on each of the step's reads.
  mutable const Engine::Object* _CarControlCastFor = nullptr;
  mutable ICarControl* _CarControlCast = nullptr;
  bool _BlockControl = false;
  DriverInput _Input;  // this step's sample
  mutable bool _ReportedBadInput = false;
  bool _Drivable = false;

  // Engine.
  float _MaxMotorTorque = 0;  // per driven wheel, fixed at creation
  float _EngineRPM = 0;
  float _TargetRPM = 0;
  float _EngineLoad = 0;
  bool _FreeRevving = false;  // the last target ignored the wheels (neutral, or wheels against the gear)
  float _CutOffTimer = 0;
  bool _InCutOff = false;
  float _CurrentAcceleration = 0;
  float _CurrentBrake = 0;
  float _CurrentTurbo = 0;
  float _BoostAmount = 0;
  bool _InBoost = false;
  float _TCSMultiplayer = 1;

  // Steering and brakes.
  float _PrevSteerAngle = 0;
  float _CurrentSteerAngle = 0;
  float _WheelMaxSteerAngle = 0;
  float _SteerWheelStartXAngle = 0;
  std::vector<Engine::Handle<Wheel>> _SteeringWheels;
  bool _ABSIsActive = false;
  std::vector<AntiLockState> _AntiLock;  // per wheel, in Wheels order

  // Gearbox.
  std::int32_t _CurrentGear = 0;
  float _ChangeGearTimer = 0;
  std::vector<float> _AllGearsRatio;
  std::vector<Engine::Handle<Wheel>> _DriveWheels;

  // Trailer.
  bool _CanConnectTrailer = false;
  Engine::Handle<TrailerController> _ConnectedTrailer;
  Engine::Handle<TrailerController> _NearestTrailer;
};

}  // namespace Torvan
