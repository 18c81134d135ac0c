#pragma once
// A towed vehicle: parked on its brakes and support leg, or coupled to a car on a joint.

#include <glm/vec3.hpp>

#include "Engine/Physics/Joint.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "vehicles/ConfigurableJointConfig.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

class CarController;
class CarLighting;

/// Parked (no car): every wheel fully braked, the leg down. Coupled by CarController through
/// ConnectVehicle: a configurable joint whose linear limit shrinks from the hitch gap to 0 at
/// ConnectSpeed (it takes JointConfig's break force and torque once closed), the leg rising, the car's lighting driving this one's lamps, then the wheels
/// braked with the car's brake pedal. A joint that breaks uncouples it through the car one step
/// later; a joint left without a car (the car destroyed) is removed by the next step, which also
/// puts the lamps out and the leg down.
///
/// A trailer without TrailerConnectorPosition cannot be coupled (one error line at creation and
/// at each refused coupling); without TrailerSupportObject it works on without a leg.
class TrailerController : public VehicleController {
 public:
  // ---- authored ----
  /// The trailer's hitch point; its position in the trailer's space is the joint's anchor.
  Engine::Handle<Engine::Transform> TrailerConnectorPosition;
  /// The support leg; optional. It moves between the two positions below at 1 m/s.
  Engine::Handle<Engine::SceneObject> TrailerSupportObject;
  /// Leg local position (m) while coupled.
  glm::vec3 ConnectedSupportPosition{0};
  /// Leg local position (m) while parked.
  glm::vec3 DisconnectedSupportPosition{0};
  /// 1/s, >= 0: the share of the remaining hitch gap pulled in per second (per step: step × this,
  /// at most all of it).
  float ConnectSpeed = 2;
  /// The coupling joint's settings.
  ConfigurableJointConfig JointConfig;
  /// The trailer's lamps; when not authored, the lighting on the trailer's own object.
  Engine::Handle<Torvan::CarLighting> CarLighting;

  /// N/m: stiffness of the coupling's linear stop; makes it take back nearly all of an overshoot
  /// each step.
  static constexpr float LinearLimitSpring = 10000000;
  /// m: a hitch gap below this snaps shut.
  static constexpr float SnapDistance = 0.01f;
  /// N·m: the forced motor torque that keeps a towed wheel rolling freely.
  static constexpr float FreeRollTorque = 1e-7f;

  void Reflect(Engine::FieldVisitor& v) override;
  /// The vehicle's creation, the leg check, the leg's parked target and the lighting look-up.
  void OnCreate() override;
  /// The vehicle's step, then the leg, a broken or stale joint, and the wheels' brake and motor.
  void OnPhysicsStep() override;

  /// Couples to `car` (its hitch and body needed), or uncouples when `car` is nullptr: the previous
  /// car's lighting lets go of this one's and every lamp here goes off. Coupled, the lamps here
  /// light as the car's are lit (head, brake, reverse, signal) and follow its lighting from then on. Coupling to a car while
  /// coupled to another uncouples from that one first.
  void ConnectVehicle(CarController* car);

  // ---- run-time state ----
  /// The towing car, or none.
  CarController* ConnectedToCar() const { return _ConnectedToCar.Get(); }
  /// The coupling joint while it exists (also after it broke, until the next step notices).
  Engine::ConfigurableJoint* ConfigurableJoint() const { return _ConfigurableJoint.Get(); }
  /// Where the leg is heading (local, m).
  const glm::vec3& SupportTargetPos() const { return _SupportTargetPos; }
  /// The joint is being pulled in: its linear limit is still above 0.
  bool PullingIn() const;

  /// One step of the pull-in: 0 once below SnapDistance, else limit × (1 − clamp01(dt × speed)).
  static float NextLinearLimit(float limit, float dt, float connectSpeed);

 private:
  void CreateJoint(CarController& car);
  void TakeLampsOf(const Torvan::CarLighting& lighting, const CarController& car);
  void RemoveJoint();
  void Park();
  void MoveSupport(float dt);
  void CommandWheels(float dt);
  void IgnoreEachOther(CarController& car, bool ignore);

  Engine::Handle<CarController> _ConnectedToCar;
  Engine::Handle<Engine::ConfigurableJoint> _ConfigurableJoint;
  glm::vec3 _SupportTargetPos{0};
};

}  // namespace Torvan
