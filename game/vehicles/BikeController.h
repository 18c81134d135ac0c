#pragma once
// The motorbike: a two-wheeled car that holds its own lean, lets the rider shift weight and
// rotate it in the air, walks back in reverse and crashes.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"
#include "common/Action.h"
#include "vehicles/BikeConfig.h"
#include "vehicles/CarController.h"

namespace Torvan {

/// Engine, gearbox, brakes and steering are the car's. After the car's step, every physics step:
/// the crash test, then (riding) the lean, the rider's weight and air control, the walk back in
/// reverse, the roll rate that brings the lean to the one the speed and steering call for, and,
/// on both wheels, a yaw rate kept near the one the steering gives (the rider holds the line).
///
/// Wheels[0] is the front wheel, Wheels[1] the rear one. A bike with fewer than two wheels, or
/// without either BikeConfig curve, logs one error line naming what is missing; without two
/// wheels it then rides as a plain car (no lean control), a missing curve reads as 0. The
/// visible parts and the weight markers are optional: what is missing is skipped (weight then
/// stays at COM). The weight markers, like COM, are children of the bike's own object.
class BikeController final : public CarController {
 public:
  // ---- authored ----
  /// Lean curves, air control, crash thresholds, walk-back speed.
  BikeConfig Bike;
  /// Visible handlebar; turns with the steer angle about its own up axis.
  Engine::Handle<Engine::Transform> Handlebar;
  /// Visible front fork (carries the front WheelView); follows the front wheel's suspension.
  Engine::Handle<Engine::Transform> FrontFork;
  /// Pivot of the rear swing arm; created at creation as "<RearFork>_Parent" when left empty.
  Engine::Handle<Engine::Transform> RearForkParent;
  /// Visible rear swing arm (carries the rear WheelView); turns about its pivot to follow the wheel.
  Engine::Handle<Engine::Transform> RearFork;
  /// Centre-of-mass marker while the rider leans forward (Pitch > 0).
  Engine::Handle<Engine::Transform> FrontComPosition;
  /// Centre-of-mass marker while the rider leans back (Pitch < 0).
  Engine::Handle<Engine::Transform> RearComPosition;

  // ---- events ----
  /// Once per crash; not again until ResetVehicle.
  Action<> OnCrashAction;

  void Reflect(Engine::FieldVisitor& v) override;
  /// The car's creation, then the swing-arm pivot, the rest poses of the visible parts and the
  /// authoring checks.
  void OnCreate() override;
  /// The car's step, then the bike's own control (see the class comment).
  void OnPhysicsStep() override;
  /// Handlebar, fork and swing arm; skipped while the bike is not visible.
  void OnAfterUpdate() override;
  /// The car's reset, then riding again: InCrash and BlockControl cleared, the velocity memory
  /// of the crash test forgotten.
  void ResetVehicle() override;

  // ---- state ----
  /// Crashed: controls blocked, no lean control, the bike falls as physics takes it.
  bool InCrash() const { return _InCrash; }
  /// Wheels[0], or nullptr when the bike has no wheel there.
  Wheel* FrontWheel() const;
  /// Wheels[1], or nullptr when the bike has no wheel there.
  Wheel* RearWheel() const;
  /// Degrees, the lean measured in the last riding step against the horizon; positive to the left.
  float LeanAngle() const { return _LeanAngle; }
  /// Degrees, the lean the speed and steering called for in the last riding step.
  float TargetLeanAngle() const { return _TargetLeanAngle; }

  // ---- the arithmetic of a step, for reuse and tests ----
  /// Degrees of lean of a body with these world axes against the horizon, positive when it leans
  /// to its left; upside down the forward axis is mirrored so the horizon stays the reference.
  static float MeasureLean(const glm::vec3& up, const glm::vec3& forward, const glm::vec3& right);
  /// Whether a change of local velocity from `previous` to `current` (m/s) in one step, or rolling
  /// back faster than the threshold while grounded, is a crash by `config`.
  static bool IsCrash(const BikeConfig& config, const glm::vec3& previous, const glm::vec3& current, bool grounded);
  /// Local centre of mass for the rider's `pitch` with the front wheel `heightDiff` m above the
  /// rear: between the front (pitch > 0) or rear (pitch < 0) marker and `com`, the nearer `com`
  /// the more the slope works against the shift; `com` itself at pitch 0.
  static glm::vec3 ShiftedCom(const BikeConfig& config, float pitch, float heightDiff, const glm::vec3& front,
                              const glm::vec3& rear, const glm::vec3& com);

 protected:
  /// False: the bike's steering does not chase the slide angle its own leaning makes.
  bool SteerFollowsSlide() const override { return false; }

 private:
  void CreateRearForkParent();
  void CheckBikeAuthoring();
  void Crash();
  float WantedLean() const;
  void ReadRider();
  void SetCom(const glm::vec3& local);
  void WalkBack(const glm::vec3& localVelocity, float dt);
  void ControlRoll(float error);
  /// On both wheels and rolling forward: the yaw rate is eased towards the one the front wheel's
  /// steer angle gives at this speed (a tenth of the gap per step) and kept within 0.2 rad/s of it.
  void HoldLine(float forwardSpeed);
  /// The middle of the grounded wheels' contact points; false with both wheels in the air.
  bool GroundContact(glm::vec3& point) const;

  bool _BikeReady = false;  // two wheels: the bike's own control runs
  bool _InCrash = false;
  float _LeanAngle = 0;
  float _TargetLeanAngle = 0;
  glm::quat _HandlebarAwakeRotation{1, 0, 0, 0};
  glm::vec3 _FrontForkAwakePosition{0};
  glm::quat _RearForkAwakeLockRotation{1, 0, 0, 0};
  glm::vec3 _PrevVelocity{0};         // m/s, the last step's velocity in the bike's frame
  float _AdditionalPitchAngular = 0;  // rad/s added to the pitch rate each step in the air
  float _AdditionalYawAngular = 0;    // rad/s added to the yaw rate each step, front wheel up
  float _RollRate = 0;                // rad/s, the roll rate the control set in the last step
  glm::vec3 _AppliedCom{0};           // the centre of mass last handed to the body
};

}  // namespace Torvan
