#pragma once
// A ray-cast suspension with a slip-curve tyre, stepped by the physics world just before Bullet.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Physics/Collision.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class Rigidbody;

/// How the suspension finds the ground: a thin ray, or a ball swept along the travel that rides
/// over narrow gaps and onto kerb edges as a tyre does.
enum class WheelProbe { Ray, Sphere };

template <>
struct EnumTraits<WheelProbe> {
  static constexpr EnumMember Members[] = {{"Ray", 0}, {"Sphere", 1}};
};

/// Grip as a function of slip: rises from 0 to the extremum, falls to the asymptote, then flat.
/// Values are multiples of the wheel's load; Stiffness scales the whole curve.
struct WheelFrictionCurve {
  float ExtremumSlip = 1;       ///< slip of the grip peak, > 0 (forward: slip ratio; sideways: radians)
  float ExtremumValue = 1;      ///< grip at the peak, × load, ≥ 0
  float AsymptoteSlip = 2;      ///< slip from which grip stays flat, > ExtremumSlip
  float AsymptoteValue = 0.5f;  ///< grip of a sliding tyre, × load, ≥ 0
  float Stiffness = 1;          ///< scales the whole curve (ground grip), ≥ 0; below 0 counts as 0
  void Reflect(FieldVisitor& visitor);
  /// Grip at |slip| (sign ignored), smooth through the extremum: a cubic from 0 with zero slope
  /// at the peak, a smooth step down to the asymptote. NaN slip gives 0; a degenerate curve
  /// (extremum slip ≤ 0 or asymptote not beyond it) steps straight to the next value.
  float Evaluate(float slip) const;
  /// The largest grip anywhere on the curve (× load, stiffness included).
  float Peak() const;
  /// Every value finite.
  bool IsFinite() const;
};

/// Suspension spring: force = Spring × (compression − TargetPosition × travel) + Damper × compression speed.
/// The sum is never below 0: the suspension pushes the body off the ground and never pulls it down.
struct SuspensionSpring {
  float Spring = 35000;        ///< N/m, ≥ 0
  float Damper = 4500;         ///< N·s/m, ≥ 0
  float TargetPosition = 0.5f; ///< 0 fully extended .. 1 fully compressed
  void Reflect(FieldVisitor& visitor);
};

/// One step's ground contact of a wheel.
struct WheelHit {
  glm::vec3 Point{0};          ///< world contact point
  glm::vec3 Normal{0};         ///< ground normal
  glm::vec3 ForwardDir{0};     ///< rolling direction on the ground plane
  glm::vec3 SidewaysDir{0};    ///< to the wheel's right on the ground plane
  float Force = 0;             ///< N, suspension force this step (with the bump stop), ≥ 0
  /// Slip ratio: (wheel surface speed − ground speed) / max(|ground speed|, 1 m/s), signed,
  /// positive when the wheel spins faster than the ground moves (wheelspin), −1 locked.
  float ForwardSlip = 0;
  /// Slip angle, radians: atan(sideways / max(|forward|, 1 m/s) contact speed), signed, positive
  /// when the contact slides to the wheel's right.
  float SidewaysSlip = 0;
  float ForwardForce = 0;      ///< N, tyre force on the body along ForwardDir this step
  float SidewaysForce = 0;     ///< N, tyre force on the body along SidewaysDir this step
  Handle<Collider> HitCollider;  ///< what the suspension probe hit
};

/// A wheel on the nearest rigid body among its object's ancestors (itself included). The
/// suspension probe starts at Center and points down the object's up axis, one cast per step; the
/// wheel sits at the end of the compressed suspension. A Sphere probe sweeps a ball whose bottom
/// starts at Center and follows the tyre's bottom down the travel: the contact point and normal
/// are where the ball touches, the compression follows from how far its centre travelled. A
/// sphere that already touches something where it starts (a wall beside the wheel), or first
/// meets a face turned away from the suspension, leaves this step to the ray. At low speed a resting tyre holds like a
/// sticky contact so a parked car neither creeps nor shakes: the wheels of a body hold it to the
/// pose it came to rest in until it is pushed 5 cm away. Non-finite torques and angles are
/// refused with one error line and the previous value stays.
///
/// Slip units: the forward curve is read at the slip ratio, the sideways curve at the slip angle
/// in radians (0.2 rad ≈ 11° is a typical grip peak); both divide by at least 1 m/s of contact
/// speed, so a car at rest reads small slips. The spin and the tyre are integrated in sub-steps
/// (ConfigureVehicleSubsteps) within each step. The tyre never pushes harder than its curves'
/// peak grip × load (a friction ellipse of the two curves), and never more than it takes to stop
/// the contact sliding within the step. The suspension pushes along the ground normal and never
/// pulls. Without a rigid body, or with a non-finite or non-positive Mass, Radius or curve, the
/// wheel logs one error, reports no ground and applies nothing until the setup is sound again.
class WheelCollider final : public Component {
 public:
  float Mass = 20;                   ///< kg of the wheel (spin inertia ½ m r²), > 0
  float Radius = 0.5f;               ///< m, > 0
  float WheelDampingRate = 0.25f;    ///< N·m·s of spin damping, ≥ 0
  float SuspensionDistance = 0.3f;   ///< m of travel, ≥ 0
  glm::vec3 Center{0};               ///< m, local, top of the suspension travel
  SuspensionSpring Suspension;       ///< 35000 N/m, 4500 N·s/m, target 0.5
  WheelFrictionCurve ForwardFriction{0.4f, 1, 0.8f, 0.5f, 1};    ///< grip over slip ratio
  WheelFrictionCurve SidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};  ///< grip over slip angle, radians
  /// Object layers the suspension probe treats as ground, one bit per layer (bit n = layer n);
  /// -1 (every bit) sees all layers, 0 none (the wheel never touches ground).
  std::int32_t ProbeLayerMask = -1;
  WheelProbe Probe = WheelProbe::Ray;  ///< Ray, or Sphere for thin tyres and kerbs
  /// m, radius of the Sphere probe, ≥ 0; 0 takes the wheel's Radius. Negative or non-finite
  /// idles the wheel like any unsound setup.
  float ProbeRadius = 0;

  void Reflect(FieldVisitor& visitor) override;
  void OnEnable() override;
  void OnDisable() override;

  float MotorTorque() const { return _MotorTorque; }  ///< N·m, positive drives forward
  void SetMotorTorque(float torque);
  float BrakeTorque() const { return _BrakeTorque; }  ///< N·m, at least 0 (negative is refused)
  void SetBrakeTorque(float torque);
  float SteerAngle() const { return _SteerAngle; }    ///< degrees, positive to the right
  void SetSteerAngle(float degrees);

  float Rpm() const;                 ///< spin, revolutions per minute, positive rolling forward
  bool IsGrounded() const { return _Grounded; }
  /// m the suspension is compressed as of the last step: 0 fully extended .. SuspensionDistance.
  float Compression() const { return _Compression; }
  /// The last step's contact; false in the air.
  bool GetGroundHit(WheelHit& hit) const;
  /// Where the visible wheel goes: suspension-compressed position, steered and spun.
  void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;
  /// Stops the spin and lets go of the resting pose, for a vehicle put somewhere else at rest.
  void StopSpin();
  /// Sub-steps for the spin integration: `below` under `speedThreshold` m/s, else `above`.
  /// Counts outside 1..64 or a negative or non-finite threshold: one error line, nothing changes.
  void ConfigureVehicleSubsteps(float speedThreshold, int below, int above);
  Rigidbody* AttachedRigidbody() const;
  /// The probe passes through `body` as it does through the wheel's own body: for the other bodies
  /// of its vehicle (a hanging panel, a coupled trailer, its own debris). Held weakly, so a
  /// destroyed body simply drops out; adding a body twice keeps one entry. Run-time state: a clone
  /// starts with an empty set.
  void IgnoreBody(Rigidbody& body);
  /// `body` is ground again; nothing happens when it was not ignored.
  void StopIgnoring(Rigidbody& body);
  /// Whether `body` is in the ignore set (the wheel's own body is always passed through besides).
  bool IsIgnoring(const Rigidbody& body) const;

  /// One fixed step: suspension, tyre forces onto the body, spin. Called by the physics world.
  void Simulate(float dt);
  /// World box the ground probe reaches into from the current pose, grown by Radius; false for a
  /// pose that is not sound. The world gathers what lies under a vehicle once for all its wheels.
  bool ProbeBounds(glm::vec3& min, glm::vec3& max) const;

 private:
  struct Contact;
  struct SpinResult;

  Rigidbody* ResolveBody();
  bool SetupIsSound();
  bool Refuse(float value, const char* what) const;
  bool ReadContact(Rigidbody& body, Contact& contact);
  float SphereRadius() const { return Probe == WheelProbe::Sphere ? (ProbeRadius > 0 ? ProbeRadius : Radius) : 0.0f; }
  bool CastProbe(Rigidbody& body, const glm::vec3& origin, const glm::vec3& up, RaycastHit& hit);
  std::span<const Rigidbody* const> BodiesToPass(const Rigidbody& body);
  float SuspensionImpulse(const Contact& contact, float dt) const;
  SpinResult IntegrateSpin(const Contact& contact, float dt);
  float SidewaysImpulse(const Contact& contact, float dt) const;
  void SpinInAir(float dt);
  int WheelsOnBody(Rigidbody& body);
  void TrackRest(const Rigidbody& body);
  float RestVelocity(const Contact& contact, const glm::vec3& direction, float dt) const;
  void RecountSiblings();
  void LoseContact();
  float SpinInertia() const { return 0.5f * Mass * Radius * Radius; }

  float _MotorTorque = 0;
  float _BrakeTorque = 0;
  float _SteerAngle = 0;
  float _AngularVelocity = 0;        // rad/s
  float _SpinAngle = 0;              // rad, for the visible pose
  float _Compression = 0;            // m, 0 extended
  bool _Grounded = false;
  WheelHit _Hit;
  float _SubstepThreshold = 40;
  int _SubstepsBelow = 13;
  int _SubstepsAbove = 8;

  Handle<Rigidbody> _Body;            // cached from the ancestors; looked up again when absent
  bool _Resting = false;              // the body is held to its resting pose
  glm::vec3 _RestPosition{0};
  glm::quat _RestRotation{1, 0, 0, 0};
  int _WheelsOnBody = 0;              // enabled wheels sharing the body; 0 until counted
  bool _ReportedBadSetup = false;     // one error line per bad spell, not per step
  std::vector<Handle<Rigidbody>> _IgnoredBodies;
  std::vector<const Rigidbody*> _PassScratch;  // own body and live ignored ones, rebuilt per probe
};

}  // namespace Engine
