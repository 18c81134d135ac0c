// The camera's after-frame work: rotation targets from dragging and driving, then the rig's
// rotation and position.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Rigidbody.h"
#include "camera/CameraController.h"
#include "camera/CameraMath.h"
#include "player/UserInput.h"
#include "vehicles/BikeController.h"

namespace Torvan {

namespace {

// A vehicle without a rigidbody counts as standing still, so the callers take their slow-speed
// branches.
glm::vec3 Velocity(const VehicleController& vehicle) {
  const Engine::Rigidbody* body = vehicle.RB();
  return body ? body->Velocity() : glm::vec3(0);
}

// Height is left out so that a car falling straight down does not count as travelling. The result
// stays squared, so the callers' limit of 0.1 means about 0.32 m/s.
float HorizontalSpeedSquared(const glm::vec3& velocity) { return velocity.x * velocity.x + velocity.z * velocity.z; }

}  // namespace

// The helpers dereference Vehicle() and ActivePreset() unchecked and rely on the early return
// here. Targets are set before RotatePivots eases towards them, and the root is placed before
// CheckObstacles, which tests the space between root and view.
void CameraController::OnAfterUpdate() {
  VehicleController* vehicle = Vehicle();
  const CameraPreset* preset = ActivePreset();
  if (!vehicle || !preset) return;
  const float dt = DeltaTime();
  UpdateRotationTargets(dt);
  RotateRig(dt);
  RotatePivots(dt);
  // 50 m/s gives 0.5 and anything from 100 m/s gives 1, so a VelocityMultiplier of 2 pushes the
  // rig 1 m ahead at 50 m/s.
  const float speedFactor = MathExtentions::Clamp(vehicle->CurrentSpeed() / 100);
  glm::vec3 position = TargetPoint();
  if (preset->VelocityMultiplier > 0)
    position += vehicle->GetTransform().Forward() * preset->VelocityMultiplier * speedFactor;
  GetTransform().SetPosition(position);
  UpdateFieldOfView(speedFactor, dt);
  // A running transition places the view itself at the end of the frame.
  if (!_SoftMoveCameraCoroutine && !CheckObstacles()) ApplyGForce();
  UpdateEffects();
}

void CameraController::UpdateRotationTargets(float dt) {
  const CameraPreset& preset = *ActivePreset();
  if (!preset.EnableRotation) {
    _TargetHorizontalRotation = 0;
    _TargetVerticalRotation = 0;
    return;
  }
  glm::vec2 delta(0);
  if (const UserInput* input = _UserControl.Get()) {
    _ManualRotation = input->ManualCameraRotation();
    delta = input->ViewDelta();
  }
  // A drag during the hold adds to the held angles; the first one after it has run out starts from
  // zero, not from the automatic yaw. With the default limits, a held pitch of 30 and a delta.y of
  // -20 stop at 40. Every manual frame refills the timer.
  if (_ManualRotation) {
    const bool holding = _TimerAfterMouseMove > 0;
    const float baseYaw = holding ? _TargetHorizontalRotation : 0;
    const float basePitch = holding ? _TargetVerticalRotation : 0;
    _TargetHorizontalRotation = baseYaw + delta.x;
    _TargetVerticalRotation = std::clamp(basePitch - delta.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
    _TimerAfterMouseMove = DellayAfterMouseMove;
  } else if (_TimerAfterMouseMove > 0) {
    _TimerAfterMouseMove -= dt;
  } else {
    UpdateAutomaticRotation();
  }
}

void CameraController::UpdateAutomaticRotation() {
  const VehicleController& vehicle = *Vehicle();
  const CameraPreset& preset = *ActivePreset();
  const CarController* car = Car();
  if (HorizontalSpeedSquared(Velocity(vehicle)) > 0.1f && vehicle.VehicleIsGrounded()) {
    if (car && car->CurrentGear() < 0) {
      // Look over the shoulder away from the seat: a driver on the right turns the other way.
      const Engine::Transform* seat = vehicle.FirstPersonCameraPos.Get();
      const bool seatOnRight = seat && seat->LocalPosition().x > 0;
      _TargetHorizontalRotation = preset.IsFirstPerson && seatOnRight ? -180.0f : 180.0f;
    } else if (vehicle.CurrentSpeed() > 1) {
      // The multiplier's share applies up to 90 degrees of travel angle, then grows to the whole
      // angle at 180, so a car sliding backwards is seen along its path. With a share of 0.5, 45
      // gives 22.5, 135 gives 101.25 and 180 gives 180. At 1 m/s or less the previous target
      // stands.
      const float a = vehicle.VelocityAngle();
      const float part = a * preset.AdditionalRotationMultiplier;
      _TargetHorizontalRotation = part + (a - part) * MathExtentions::Clamp((std::abs(a) - 90) / 90);
    }
  } else {
    _TargetHorizontalRotation = 0;
  }
  _TargetVerticalRotation = 0;
}

glm::quat CameraController::RigRotationGoal() const {
  const CameraPreset& preset = *ActivePreset();
  const VehicleController& vehicle = *Vehicle();
  if (!preset.EnableRotation) return glm::quat(1, 0, 0, 0);
  const Engine::Transform* seat = vehicle.FirstPersonCameraPos.Get();
  if (preset.IsFirstPerson && seat) return seat->Rotation();
  const glm::vec3 forward = vehicle.GetTransform().Forward();
  if (preset.OnlyYRotation) return Engine::LookRotation(glm::vec3(forward.x, 0, forward.z), Engine::Up);
  const glm::vec3 velocity = Velocity(vehicle);
  // In flight the view follows the path of travel, since the body may be tumbling.
  const bool flying = !vehicle.VehicleIsGrounded() && vehicle.CurrentSpeed() > 1 && HorizontalSpeedSquared(velocity) > 0.1f;
  const glm::vec3 v = flying ? velocity : forward;
  const float length = glm::length(v);
  // The sine of the climb angle; the length test avoids dividing by zero.
  const float rise = length < 0.00001f ? 0.0f : v.y / length;
  // Level and downward pitch is halved; upward pitch is followed the more, the steeper it is.
  const glm::vec3 halved(v.x, v.y / 2, v.z);
  // For a unit direction with y 0.6 the blend gives 0.3 + 0.3 * 0.6 = 0.48; with y -0.6 the factor
  // clamps to 0 and leaves -0.3. The lean is multiplied on the right, so it rolls about the view's
  // own forward axis without moving the aim.
  return Engine::LookRotation(halved + (v - halved) * MathExtentions::Clamp(rise), Engine::Up) * BikeLean();
}

glm::quat CameraController::BikeLean() const {
  // The cast gives null for a car and for no car at all, and both end level.
  const auto* bike = dynamic_cast<const BikeController*>(Car());
  // A crashed bike's last lean means nothing, and in the air (a flip) the lean swings through
  // anything: the view levels out instead.
  if (!bike || bike->InCrash() || !bike->VehicleIsGrounded()) return glm::quat(1, 0, 0, 0);
  // A share of 0.5 turns a 30 degree lean into a 15 degree roll.
  return Engine::AngleAxis(MathExtentions::Clamp(BikeLeanShare) * bike->LeanAngle(), Engine::Forward);
}

void CameraController::RotateRig(float dt) {
  Engine::Transform& root = GetTransform();
  // At rate 5 a 0.02 s frame covers a tenth of the remaining turn; from 0.2 s on, RotationLerp's
  // clamp lands exactly on the goal.
  root.SetRotation(RotationLerp(root.Rotation(), RigRotationGoal(), ActivePreset()->SetRotationSpeed * dt));
}

void CameraController::RotatePivots(float dt) {
  const CameraPreset& preset = *ActivePreset();
  const float k = dt * preset.SetRotationSpeed;
  if (Engine::Transform* yaw = HorizontalRotation.Get()) {
    if (preset.IsFirstPerson) {
      const float limit = preset.LookingBackLimitAngle;
      if (std::abs(_TargetHorizontalRotation) != limit) {
        const float goal = std::clamp(_TargetHorizontalRotation, -limit, limit);
        // Easing the plain angle makes a swing from 170 to -170 pass through the front, as a head
        // would; a shorter-arc blend would go through the rear.
        _LimitedHorizontalRotation += (goal - _LimitedHorizontalRotation) * MathExtentions::Clamp(k);
      }
      yaw->SetLocalRotation(Engine::AngleAxis(_LimitedHorizontalRotation, Engine::Up));
      // The head leans sideways as it turns; a zero limit would divide by zero.
      const float lean = limit != 0 ? _LimitedHorizontalRotation * preset.LookingBackXOffset / limit : 0.0f;
      yaw->SetLocalPosition(glm::vec3(lean, 0, 0));
    } else {
      // A chase view may circle the car freely, so the shorter arc is right here and no limit
      // applies.
      yaw->SetLocalRotation(RotationLerp(yaw->LocalRotation(), Engine::AngleAxis(_TargetHorizontalRotation, Engine::Up), k));
    }
  }
  if (Engine::Transform* pitch = VerticalRotation.Get())
    pitch->SetLocalRotation(RotationLerp(pitch->LocalRotation(), Engine::AngleAxis(_TargetVerticalRotation, Engine::Right), k));
}

}  // namespace Torvan
