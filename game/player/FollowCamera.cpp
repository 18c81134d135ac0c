/*
 * Trails the bound vehicle from behind and above. Binding places the camera on its goal at once;
 * afterwards each late update blends the position towards the goal and then aims at the vehicle.
 * The last usable ground heading is kept between frames.
 */
#include "player/FollowCamera.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

void FollowCamera::Reflect(Engine::FieldVisitor& v) {
  InitializePlayer::Reflect(v);
  v.Visit("Distance", Distance);
  v.Visit("Height", Height);
  v.Visit("LookHeight", LookHeight);
  v.Visit("FollowSpeed", FollowSpeed);
}

bool FollowCamera::Initialize(VehicleController* vehicle) {
  if (!InitializePlayer::Initialize(vehicle)) return false;
  GetTransform().SetPosition(Goal(*vehicle));
  LookAtVehicle(*vehicle);
  return true;
}

void FollowCamera::OnAfterUpdate() {
  const VehicleController* vehicle = Vehicle();
  if (!vehicle) return;
  const float dt = GetScene().GetRuntime().GetTime().DeltaTime;
  // At FollowSpeed 6 and a 0.02 s frame the blend is 0.12. The clamp keeps a long frame from
  // overshooting the goal.
  const float blend = std::clamp(FollowSpeed * dt, 0.0f, 1.0f);
  Engine::Transform& transform = GetTransform();
  transform.SetPosition(glm::mix(transform.Position(), Goal(*vehicle), blend));
  LookAtVehicle(*vehicle);
}

glm::vec3 FollowCamera::Goal(const VehicleController& vehicle) {
  const Engine::Transform& target = vehicle.GetTransform();
  glm::vec3 heading = target.Forward();
  heading.y = 0;
  // Below a flattened length of 0.01 the direction is too weak to normalize, so the previous
  // heading stays.
  if (glm::dot(heading, heading) > 1e-4f) _Heading = glm::normalize(heading);
  return target.Position() - _Heading * std::max(Distance, 0.0f) + glm::vec3(0, Height, 0);
}

void FollowCamera::LookAtVehicle(const VehicleController& vehicle) {
  const glm::vec3 focus = vehicle.GetTransform().Position() + glm::vec3(0, LookHeight, 0);
  const glm::vec3 offset = focus - GetTransform().Position();
  // A camera sitting on the focus point has no view direction, so its rotation is left alone.
  if (glm::dot(offset, offset) > 1e-6f) GetTransform().LookAt(focus);
}

}  // namespace Torvan
