#pragma once
// Base of every vehicle: rigid body, wheels, measured size and the per-step kinematics others read.

#include <string>
#include <vector>

#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"
#include "common/Action.h"

namespace Torvan {

class Wheel;

/// Drives nothing itself (cars, bikes and trailers derive from it); it measures, relays
/// collisions and resets. Derived vehicles that override a handler call this one first.
///
/// Needs a Rigidbody on its own object, a COM marker and at least one mesh renderer below it; a
/// missing body or marker is one error line and the vehicle then measures nothing per step.
class VehicleController : public Engine::Component {
 public:
  // ---- authored ----
  /// Editor aid: draw the measured box when selected (no run-time effect).
  bool ShowBoundsGizmo = false;
  /// Display and matching name; the game controller matches spawned vehicles by it.
  std::string VehicleName;
  /// Every wheel, in the order all wheel loops follow.
  std::vector<Engine::Handle<Wheel>> Wheels;
  /// Centre-of-mass marker; its local position becomes the body's centre of mass. Required.
  Engine::Handle<Engine::Transform> COM;
  /// Body meshes for the visibility test; when authored empty, the largest renderer is chosen.
  std::vector<Engine::Handle<Engine::MeshRenderer>> BaseViews;
  /// Mount point of the in-car camera; optional.
  Engine::Handle<Engine::Transform> FirstPersonCameraPos;

  // ---- events ----
  /// First contact of each new collision of the vehicle's body.
  Action<VehicleController&, const Engine::Collision&> CollisionAction;
  /// Every physics step during which such a contact persists.
  Action<VehicleController&, const Engine::Collision&> CollisionStayAction;
  /// At the end of ResetVehicle.
  Action<> ResetVehicleAction;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Takes the body, sets its centre of mass, measures Bounds and Size upright (the rotation is
  /// restored afterwards) and picks BaseViews when they were left empty.
  void OnCreate() override;
  /// Puts every other rigid body of the vehicle's own object tree (enabled or not) into the
  /// wheels' ignore sets: a part of the car hanging under it is never its ground.
  void OnStart() override;
  /// Measures CurrentSpeed, VelocityAngle, PrevVelocityAngle and VehicleIsGrounded.
  void OnPhysicsStep() override;
  void OnCollisionBegin(const Engine::Collision& collision) override;
  void OnCollisionContinue(const Engine::Collision& collision) final;

  /// Puts the vehicle upright with its yaw, 2 m higher, stopped, then raises ResetVehicleAction.
  /// Without a body only the event is raised.
  virtual void ResetVehicle();

  /// Every wheel of Wheels probes through `body` from now on, as through the vehicle's own body:
  /// for a coupled trailer, a panel that comes loose, the vehicle's own debris. Held weakly by the
  /// wheels, so a destroyed body drops out by itself; adding one twice changes nothing.
  void IgnoreInWheels(Engine::Rigidbody& body);
  /// `body` is ground again for every wheel of Wheels (a trailer uncoupled).
  void StopIgnoringInWheels(Engine::Rigidbody& body);

  // ---- measured ----
  /// The rigid body on the vehicle's own object; nullptr without one.
  Engine::Rigidbody* RB() const { return _RB.Get(); }
  /// Centre in the vehicle's local space, extents (half sizes, m) along its own axes.
  const Engine::Bounds& Bounds() const { return _Bounds; }
  /// m, the longest full edge of Bounds.
  float Size() const { return _Size; }
  /// Whether any of BaseViews was visible to a camera; the renderers are asked at most every
  /// 0.5 s of game time, in between the last answer is returned. The first read always asks.
  bool VehicleIsVisible() const;
  /// At least one wheel touches the ground (last physics step).
  bool VehicleIsGrounded() const { return _VehicleIsGrounded; }
  /// m/s, length of the body's velocity (last physics step).
  float CurrentSpeed() const { return _CurrentSpeed; }
  /// CurrentSpeed in km/h or mph by the current GameSettings.EnumMeasurementSystem (km/h when
  /// there are no settings).
  float SpeedInHour() const;
  /// Degrees, -180..180: horizontal angle from forward to the velocity, positive towards the
  /// vehicle's right; 0 without horizontal velocity.
  float VelocityAngle() const { return _VelocityAngle; }
  /// VelocityAngle before the last step's update.
  float PrevVelocityAngle() const { return _PrevVelocityAngle; }
  /// 0 below 1 m/s; else 1 moving forward (|VelocityAngle| < 90), -1 otherwise.
  int VehicleDirection() const;

  /// Signed angle in degrees from `forward` to `velocity` about the world up axis, both flattened
  /// onto the ground plane; 0 when either is (nearly) zero.
  static float HorizontalAngle(const glm::vec3& forward, const glm::vec3& velocity);

 private:
  void MeasureBounds();

  Engine::Handle<Engine::Rigidbody> _RB;
  Engine::Bounds _Bounds;
  float _Size = 0;
  bool _VehicleIsGrounded = false;
  float _CurrentSpeed = 0;
  float _VelocityAngle = 0;
  float _PrevVelocityAngle = 0;
  mutable float _LastCheckVisibleTime = 0;
  mutable bool _VisibleChecked = false;
  mutable bool _VehicleIsVisible = false;
};

}  // namespace Torvan
