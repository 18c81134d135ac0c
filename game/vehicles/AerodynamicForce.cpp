/*
 * Pushes on a vehicle's body in proportion to its speed: OnStart finds the vehicle, and each
 * physics step scales the two force fields by SpeedFactor and applies the result at this
 * component's position.
 */
#include "vehicles/AerodynamicForce.h"

#include "Engine/Core/Log.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "common/MathExtentions.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

void AerodynamicForce::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("MaxForvardForce", MaxForvardForce);
  v.Visit("MaxUpForce", MaxUpForce);
  v.Visit("MaxSpeed", MaxSpeed);
  v.Visit("Vehicle", Vehicle);
}

void AerodynamicForce::OnStart() {
  Vehicle = GetComponentInParent<VehicleController>();
  if (Vehicle) return;
  Engine::Log::Error("VehicleController not found");
  Destroy(*this);
}

float AerodynamicForce::SpeedFactor(float speed, float maxSpeed) {
  // The negated test also catches a NaN maxSpeed, and it keeps zero out of the division below.
  if (!(maxSpeed > 0)) return speed > 0 ? 1.0f : 0.0f;
  return MathExtentions::Clamp(speed / maxSpeed);
}

void AerodynamicForce::OnPhysicsStep() {
  Engine::Rigidbody* body = Vehicle ? Vehicle->RB() : nullptr;
  if (!body) return;
  const float factor = SpeedFactor(Vehicle->CurrentSpeed(), MaxSpeed);
  if (factor <= 0) return;
  // With the default fields, 25 m/s gives a factor of 0.25 and so 250 N along the local down axis.
  const glm::vec3 direction = GetTransform().TransformDirection(glm::vec3(0, MaxUpForce, MaxForvardForce));
  body->AddForceAtPosition(direction * factor, GetTransform().Position());
}

}  // namespace Torvan
