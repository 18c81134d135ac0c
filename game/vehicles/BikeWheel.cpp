#include "vehicles/BikeWheel.h"

#include <cmath>

#include "Engine/Core/Rotation.h"
#include "Engine/Runtime.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

void BikeWheel::OnAfterUpdate() {
  if (!_Vehicle || !_WheelCollider || !_Vehicle->VehicleIsVisible()) return;
  ReadPose();
  const float frameTime = GetScene().GetRuntime().GetTime().DeltaTime;
  _CurrentRotateAngle = std::fmod(_CurrentRotateAngle + RPM() * frameTime * 6.28f, 360.0f);
  if (WheelView) WheelView->SetLocalRotation(Engine::AngleAxis(_CurrentRotateAngle, Engine::Right));
}

void BikeWheel::MoveObject(const glm::vec3& damageVelocity) {
  const glm::vec3 before = GetTransform().LocalPosition();
  Wheel::MoveObject(damageVelocity);
  // The base refuses a non-finite shift; the view moves by whatever the wheel itself moved.
  if (WheelView) WheelView->SetLocalPosition(WheelView->LocalPosition() + (GetTransform().LocalPosition() - before));
}

}  // namespace Torvan
