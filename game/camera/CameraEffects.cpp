// The camera's effects: obstacle avoidance, acceleration/braking offset, field of view, wind
// sound and shake.
#include <glm/geometric.hpp>

#include "Engine/Core/MathUtil.h"
#include "Engine/Core/Random.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "camera/CameraController.h"
#include "common/MathExtentions.h"
#include "common/VectorExtentions.h"
#include "player/GameController.h"

namespace Torvan {

// Smooths the speed change per physics step, not per second. With GForceLerp 0.01 and a steady
// gain of 0.1 m/s per step, _CarSpeedDelta is 0.001 after the first such step from rest and creeps
// towards 0.1. ApplyGForce turns it into a distance.
void CameraController::OnPhysicsStep() {
  const VehicleController* vehicle = Vehicle();
  const CameraPreset* preset = ActivePreset();
  if (!vehicle || !preset) return;
  const float speed = vehicle->CurrentSpeed();
  _CarSpeedDelta += (speed - _PrevCarSpeed - _CarSpeedDelta) * MathExtentions::Clamp(preset->GForceLerp);
  _PrevCarSpeed = speed;
}

// Only the direction comes from the view's current position; the length is _RayDistance. A view
// already pulled in therefore still probes out to its full distance and can return once the
// obstacle is gone.
bool CameraController::CheckObstacles() {
  Engine::Transform* view = CameraViewTransform.Get();
  const CameraPreset* preset = ActivePreset();
  if (!view || !preset) return false;
  if (preset->IsFirstPerson) {
    view->SetLocalPosition(_LocalCameraPos);
    return false;
  }
  const glm::vec3 origin = GetTransform().Position();
  const glm::vec3 offset = view->Position() - origin;
  const float distance = glm::length(offset);
  const glm::vec3 direction = distance < 0.00001f ? glm::vec3(0) : offset / distance;
  // The followed car is not an obstacle whatever its layer: the ray starts inside it.
  const VehicleController* vehicle = Vehicle();
  // Passed to the raycast as the body to ignore.
  const Engine::Rigidbody* own = vehicle ? vehicle->RB() : nullptr;
  const bool hit = distance >= 0.00001f && ObstacleMask != 0 &&
                   GetScene().GetRuntime().Physics().Raycast(origin, direction, _RayDistance, _RayHit,
                                                             static_cast<std::uint32_t>(ObstacleMask), own);
  if (hit) {
    // Stops short of the surface on the root's side: a hit 4 m out with a 0.1 m gap puts the view
    // at 3.9 m.
    view->SetPosition(VectorExtentions::MoveTowards(_RayHit.Point, origin, DistanceToObstacle));
    return true;
  }
  // Undoes an earlier pull-in and the last acceleration shift. ApplyGForce depends on this,
  // because it adds to whatever position it finds.
  view->SetLocalPosition(_LocalCameraPos);
  return false;
}

void CameraController::ApplyGForce() {
  Engine::Transform* view = CameraViewTransform.Get();
  const CameraPreset* preset = ActivePreset();
  if (!view || !preset || !preset->EnableGForceOffset) return;
  const float gain = _CarSpeedDelta > 0 ? preset->AccelerationGForceMultiplier : preset->BrakeGForceMultiplier;
  glm::vec3 position = view->LocalPosition();
  position.z -= _CarSpeedDelta * gain;
  view->SetLocalPosition(position);
}

void CameraController::UpdateFieldOfView(float speedFactor, float dt) {
  Engine::Camera* camera = MainCamera.Get();
  const CameraPreset* preset = ActivePreset();
  if (!camera || !preset) return;
  const CarController* car = Car();
  const float boost = car && car->InBoost() ? MathExtentions::Clamp(car->CurrentAcceleration()) : 0.0f;
  // Boost blends between the two base angles, and speed adds on top. With the defaults, full boost
  // and a speedFactor of 0.5 give 75 + 15 = 90 degrees, or 59.4 in split screen.
  float goal = preset->StandardFOV + (preset->BoostFOV - preset->StandardFOV) * boost + speedFactor * preset->SpeedFOVOffset;
  if (GameController::SplitScreen()) goal *= preset->SplitScreenFOVMultiplayer;
  // The clamp keeps a long frame from overshooting the goal.
  camera->FieldOfView += (goal - camera->FieldOfView) * MathExtentions::Clamp(preset->ChangeFovSpeed * dt);
}

void CameraController::UpdateEffects() {
  UpdateWind();
  UpdateShake(DeltaTime());
}

void CameraController::UpdateWind() {
  Engine::AudioSource* wind = SpeedWindSource.Get();
  const VehicleController* vehicle = Vehicle();
  if (!wind || !vehicle) return;
  const float range = WindSoundMaxSpeed - WindSoundStartSpeed;
  // With the defaults, 60 m/s gives t = 0.5, so volume 0.5 and pitch 0.95. Equal start and full
  // speeds would divide by zero; they keep the wind silent instead.
  const float t = range == 0 ? 0.0f : MathExtentions::Clamp((vehicle->CurrentSpeed() - WindSoundStartSpeed) / range);
  // Never stopped: below the start speed it plays on at volume 0.
  if (t > 0 && !wind->IsPlaying()) wind->Play();
  wind->Volume = t;
  wind->Pitch = WindSoundStartPitch + t * (WindSoundMaxPitch - WindSoundStartPitch);
}

// Walks the node towards a random target in its local XY plane and draws a new one on arrival. The
// factor k scales both the reach of the target and the travel speed: at 37.5 m/s the defaults give
// 0.5, so up to 0.04 m at 0.5 m/s.
void CameraController::UpdateShake(float dt) {
  Engine::Transform* shake = CameraShakeTransform.Get();
  const CameraPreset* preset = ActivePreset();
  const VehicleController* vehicle = Vehicle();
  if (!shake || !preset || !vehicle) return;
  if (!preset->EnableShake) {
    // Without this, switching from a shaking preset would leave the view stuck at its last jitter
    // offset.
    shake->SetLocalPosition(glm::vec3(0));
    return;
  }
  const float speed = vehicle->CurrentSpeed();
  const float range = preset->MaxSpeedForMaxShake - preset->MinSpeedForStartShake;
  float k = range > 0 ? MathExtentions::Clamp((speed - preset->MinSpeedForStartShake) / range) : 1.0f;
  const glm::vec3 current = shake->LocalPosition();
  if (speed < preset->MinSpeedForStartShake) {
    // Home at full speed, not at the speed-scaled rate.
    _TargetShakeCameraPos = glm::vec3(0);
    k = 1;
  } else if (Engine::ApproximatelyEqual(current, _TargetShakeCameraPos)) {
    // Drawing only on arrival gives continuous motion; a new target each frame would make the node
    // tremble around one spot.
    Engine::Random& random = GetScene().GetRuntime().GetRandom();
    const float x = k * random.Range(-preset->ShakeCameraRadius.x, preset->ShakeCameraRadius.x);
    const float y = k * random.Range(-preset->ShakeCameraRadius.y, preset->ShakeCameraRadius.y);
    _TargetShakeCameraPos = glm::vec3(x, y, 0);
  }
  shake->SetLocalPosition(VectorExtentions::MoveTowards(current, _TargetShakeCameraPos, preset->ShakeSpeed * k * dt));
}

}  // namespace Torvan
