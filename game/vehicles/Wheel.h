#pragma once
// One road wheel: wraps the physics wheel collider, measures slip, takes the ground's grip,
// builds up brake torque, pushes against body roll and places the visible wheel.

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Physics/WheelCollider.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"
#include "common/Action.h"
#include "damage/MoveableDO.h"
#include "vehicles/GroundConfig.h"

namespace Torvan {

class VehicleController;

/// Sits on the object of its WheelCollider, below a VehicleController. Without a vehicle among
/// its ancestors it logs "[Wheel] Parents without CarController" and removes itself; without a
/// WheelCollider on its object, likewise with its own error line.
///
/// At creation, numbers of the wheel and its collider outside their sane range are clamped, with
/// one error line "[<vehicle>/<wheel>] Wheel: <field> <value> clamped to <result>; ...": steer
/// share -1..1, brake 0..100000 N·m, brake build-up 0..1000 /s, anti-roll 0..1, visual angles
/// within ±90 (damage) and ±45 (camber) degrees; collider mass 0.5..1000 kg, radius 0.05..3 m,
/// probe radius 0..3 m, travel 0..2 m, centre within 20 m, spring 0..1e6 N/m, damper 0..1e5 N·s/m,
/// target 0..1, damping 0..1000 N·m·s, friction slips up to 20 and grips 0..5.
///
/// Damage tilts the visible parts; at zero health the wheel detaches: the component and its
/// collider are disabled and WheelView falls off as a loose body carrying the collider's mass,
/// which the vehicle's other wheels do not take for ground.
class Wheel : public MoveableDO {
 public:
  /// Warming and cooling rate of the tyre, per second of physics time.
  static constexpr float TemperatureChangeSpeed = 0.1f;

  // ---- authored ----
  /// -1..1, share of the car's steer angle this wheel takes (negative steers the other way,
  /// 0 = not a steering wheel).
  float SteerPercent = 0;
  /// The engine drives this wheel.
  bool DriveWheel = false;
  /// N·m of brake torque at full brake, >= 0.
  float MaxBrakeTorque = 0;
  /// 1/s, how fast the brake torque builds up: each second it closes this share of the gap to
  /// the wanted torque (an exponential approach, time constant 1 / BrakeSpeed); it releases at once.
  float BrakeSpeed = 2;
  /// The hand brake acts on this wheel.
  bool HandBrakeWheel = false;
  /// The visible wheel, a child of this wheel's object; optional (nothing is placed without it).
  Engine::Handle<Engine::Transform> WheelView;
  /// Optional visible part that follows position, steering and camber but does not spin.
  Engine::Handle<Engine::Transform> WheelHub;
  /// Degrees the visible parts tilt at damage equal to the initial health.
  float MaxVisualDamageAngle = 5;
  /// 0..1 anti-roll stiffness factor (needs AntiRollWheel).
  float AntiRollBar = 0;
  /// The other wheel of the same axle, for anti-roll and solid-axle camber; optional.
  Engine::Handle<Wheel> AntiRollWheel;
  /// Degrees of visible lean at the ends of the suspension travel; visual only.
  float MaxSuspensionWheelAngle = 0;
  /// The visible lean follows the opposite wheel as on a solid axle; visual only.
  bool DependentSuspension = false;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  /// Slip, ground, suspension, temperature, then stiffness, brake and anti-roll.
  void OnPhysicsStep() final;
  /// Places WheelView (and WheelHub); skipped while the vehicle is not visible.
  void OnAfterUpdate() override;
  void OnDestroy() override;

  // ---- driving ----
  /// Sets the collider's motor torque (N·m) when this is a DriveWheel or `forceSetTroque`.
  void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
  /// Steering wheels only: the collider's steer angle becomes SteerPercent × `steerAngle` degrees.
  void SetSteerAngle(float steerAngle);
  /// Wanted brake torque = MaxBrakeTorque × `brakeTorque` (0..1 demand). The collider follows the
  /// wanted value in this wheel's physics step: gradually up, at once down.
  void SetBrakeTorque(float brakeTorque);
  /// Wanted brake torque = MaxBrakeTorque when `handBrake` and HandBrakeWheel, else 0. Writes the
  /// same wanted value as SetBrakeTorque: the later call in a step wins.
  void SetHandBrake(bool handBrake);

  // ---- damage ----
  /// The base hit, then every visible part tilts by MaxVisualDamageAngle × (clamped hit /
  /// InitHealth) degrees about its up axis; hits accumulate, a dead wheel tilts too.
  void SetDamage(float damage) override;
  /// Stops the wheel and lets WheelView fall off as its own body.
  void DoDeath() override;
  /// Subscribed to the vehicle's ResetVehicleAction: stops the wheel's spin, clears slips, back
  /// to the default ground. A dead wheel stays dead and detached.
  void OnResetAction();

  // ---- state of the last physics step ----
  Engine::WheelCollider* WheelCollider() const { return _WheelCollider.Get(); }
  /// >= 0, smoothed absolute longitudinal slip.
  float CurrentForwardSlip() const { return _CurrentForwardSlip; }
  /// >= 0, smoothed absolute lateral slip.
  float CurrentSidewaysSlip() const { return _CurrentSidewaysSlip; }
  /// CurrentForwardSlip / extremum slip of the forward curve (1 at the grip peak).
  float ForwardSlipNormalized() const { return _ForwardSlipNormalized; }
  /// CurrentSidewaysSlip / extremum slip of the sideways curve.
  float SidewaysSlipNormalized() const { return _SidewaysSlipNormalized; }
  /// The larger normalised slip.
  float SlipNormalized() const { return _SlipNormalized; }
  float CurrentMaxSlip() const;
  /// Forward slip beyond the forward curve's asymptote slip.
  bool HasForwardSlip() const;
  /// Sideways slip beyond the sideways curve's asymptote slip.
  bool HasSideSlip() const;
  /// 0 fully extended .. 1 fully compressed; 0 in the air.
  float SuspensionPos() const { return _SuspensionPos; }
  float PrevSuspensionPos() const { return _PrevSuspensionPos; }
  float SuspensionPosDiff() const { return _SuspensionPosDiff; }
  /// 0..1 tyre heat from sliding.
  float WheelTemperature() const { return _WheelTemperature; }
  /// World point of the last ground contact.
  const glm::vec3& HitPoint() const { return _HitPoint; }
  /// The collider's last ground-contact record (cleared when the wheel dies).
  const Engine::WheelHit& GetHit() const { return _Hit; }
  /// The ground under the wheel; empty only when the scene has no ground at all.
  const GroundConfigPtr& CurrentGroundConfig() const { return _CurrentGroundConfig; }
  /// Setting a different, present ground copies its WheelStiffness as the tyre's grip; the same
  /// ground or none leaves the grip as it was.
  void SetCurrentGroundConfig(const GroundConfigPtr& config);
  /// The scene's default ground.
  GroundConfigPtr DefaultGroundConfig() const;
  /// Alive and the collider touches ground.
  bool IsGrounded() const;
  /// Revolutions per minute of the collider; 0 without one.
  float RPM() const;
  /// m, the collider's radius; 0 without one.
  float Radius() const;
  /// SteerPercent is not approximately 0.
  bool IsSteeringWheel() const;
  /// Local position when created (the HUD lays out wheel icons from it).
  const glm::vec3& LocalPositionOnAwake() const { return _LocalPositionOnAwake; }
  /// While true the skid trail is not drawn; nothing in the game sets it.
  bool StopEmitFX() const { return _StopEmitFX; }
  void SetStopEmitFX(bool stop) { _StopEmitFX = stop; }
  /// The grip factor copied from the current ground (1 until a ground is known).
  float GroundStiffness() const { return _GroundStiffness; }
  /// N·m, the brake torque the wheel is heading for.
  float CurrentBrakeTorque() const { return _CurrentBrakeTorque; }
  /// The vehicle this wheel belongs to; absent once it is destroyed.
  VehicleController* Vehicle() const { return _Vehicle.Get(); }

  // ---- the arithmetic of a step, for reuse and tests ----
  /// Share of the ground grip left sideways: 1 up to the forward extremum, down to 0.3 at twice it.
  static float SidewaysStiffnessFactor(float forwardSlipNormalized);
  /// The collider's next brake torque: up towards `wanted` by the share brakeSpeed × dt of the gap,
  /// or down to it at once.
  static float NextBrakeTorque(float wanted, float current, float brakeSpeed, float dt);
  /// `current` moved towards `target` by at most TemperatureChangeSpeed × dt.
  static float NextTemperature(float current, float target, float dt);
  /// Compression 0..1 of a wheel at local height `localY` on a suspension whose travel ends at
  /// `centerY` (top) and centerY - `distance`; 0 without travel.
  static float SuspensionPosition(float localY, float centerY, float distance);

 protected:
  /// Reads the collider's world pose into _Position/_Rotation and _LocalPosition (own local space).
  void ReadPose();
  /// The visible lean in degrees for the current suspension state.
  float CamberAngle() const;

  Engine::Handle<VehicleController> _Vehicle;
  Engine::Handle<Engine::WheelCollider> _WheelCollider;
  std::vector<Engine::Handle<Engine::Transform>> _ViewChilds;
  glm::vec3 _Position{0};
  glm::quat _Rotation{1, 0, 0, 0};
  glm::vec3 _LocalPosition{0};
  float _CurrentRotateAngle = 0;  ///< degrees of visible spin, kept within 0..360

 private:
  void ClampRanges();
  void StepInAir();
  void StepGrounded(const Engine::WheelHit& hit);
  void UpdateSuspension();
  void ApplyStiffness();
  void ApplyBrake(float dt);
  void ApplyAntiRollForce();
  void Detach();

  glm::vec3 _LocalPositionOnAwake{0};
  Engine::WheelHit _Hit;
  glm::vec3 _HitPoint{0};
  GroundConfigPtr _CurrentGroundConfig;
  float _GroundStiffness = 1;  // full grip until a ground is known
  float _CurrentBrakeTorque = 0;
  float _CurrentForwardSlip = 0;
  float _CurrentSidewaysSlip = 0;
  float _ForwardSlipNormalized = 0;
  float _SidewaysSlipNormalized = 0;
  float _SlipNormalized = 0;
  float _SuspensionPos = 0;
  float _PrevSuspensionPos = 0;
  float _SuspensionPosDiff = 0;
  float _WheelTemperature = 0;
  float _TemperatureTarget = 0;
  bool _StopEmitFX = false;
  Action<>::SubscriptionId _ResetSubscription = 0;
};

}  // namespace Torvan
