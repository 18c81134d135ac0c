/*
 * Turns the speed and rev needles of a car interior from the car found above it at start. Each
 * frame both readings pass through one clamped interpolation to an angle, and disabling returns
 * both needles to their minimum angles.
 */
#include "player/DashboardInsideCar.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

void TurnNeedle(Engine::Transform* needle, float degrees) {
  if (needle) needle->SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
}

}  // namespace

void DashboardInsideCar::Reflect(Engine::FieldVisitor& v) {
  DamageableObject::Reflect(v);
  v.Visit("SpeedArrow", SpeedArrow);
  v.Visit("MaxSpeed", MaxSpeed);
  v.Visit("MinSpeedAngle", MinSpeedAngle);
  v.Visit("MaxSpeedAngle", MaxSpeedAngle);
  v.Visit("RPMArrow", RPMArrow);
  v.Visit("MinRPMAngle", MinRPMAngle);
  v.Visit("MaxRPMAngle", MaxRPMAngle);
}

void DashboardInsideCar::OnStart() {
  _Car = GetComponentInParent<CarController>();
  if (_Car) return;
  Engine::Log::Error("Car in parent not found");
  // The update needs a car for both readings, so a dashboard without one removes its whole object
  // instead of idling.
  Destroy(GetSceneObject());
}

float DashboardInsideCar::NeedleAngle(float value, float maxValue, float minAngle, float maxAngle) {
  const float f = maxValue > 0 ? value / maxValue : 0.0f;
  // NaN is tested first because std::clamp would pass it through. A value of 70 out of 280 between
  // 30 and 240 degrees gives f = 0.25 and an angle of 82.5.
  return minAngle + (maxAngle - minAngle) * (std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f));
}

void DashboardInsideCar::OnUpdate() {
  const CarController* car = _Car.Get();
  if (!car || IsDead()) return;
  TurnNeedle(SpeedArrow.Get(), NeedleAngle(car->CurrentSpeed(), MaxSpeed, MinSpeedAngle, MaxSpeedAngle));
  TurnNeedle(RPMArrow.Get(), NeedleAngle(car->EngineRPM(), car->Engine.MaxRPM, MinRPMAngle, MaxRPMAngle));
}

void DashboardInsideCar::OnDisable() {
  TurnNeedle(SpeedArrow.Get(), MinSpeedAngle);
  TurnNeedle(RPMArrow.Get(), MinRPMAngle);
}

}  // namespace Torvan
