/*
 * Places its object on a circle round a target and turns it to face a point above that target.
 * OnStart runs one update itself, so the object is placed at once. Each update advances the angle
 * by unscaled time, so a changed time scale doesn't affect the turn.
 */
#include "menu/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"

namespace Torvan {

void OrbitCamera::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Target", Target);
  v.Visit("Distance", Distance);
  v.Visit("Height", Height);
  v.Visit("LookHeight", LookHeight);
  v.Visit("DegreesPerSecond", DegreesPerSecond);
  v.Visit("StartAngle", StartAngle);
}

void OrbitCamera::OnStart() {
  _Angle = StartAngle;
  OnUpdate();
}

void OrbitCamera::OnUpdate() {
  const Engine::Transform* target = Target.Get();
  if (!target) return;
  _Angle = std::fmod(_Angle + DegreesPerSecond * GetScene().GetRuntime().GetTime().UnscaledDeltaTime, 360.0f);
  const float a = glm::radians(_Angle);
  const glm::vec3 centre = target->Position();
  // At zero distance the object would be straight above the target and look along the vertical.
  const float distance = std::max(Distance, 0.1f);
  const glm::vec3 eye = centre + glm::vec3(std::sin(a) * distance, Height, std::cos(a) * distance);
  GetTransform().SetPosition(eye);
  GetTransform().LookAt(centre + glm::vec3(0, LookHeight, 0));
}

}  // namespace Torvan
