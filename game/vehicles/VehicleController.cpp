/*
 * Holds the state that the vehicle's wheels, sounds and derived types read, and relays the body's
 * collisions to subscribers. OnCreate finds the body and measures the box once; each physics step
 * then refreshes speed, angle and ground contact from the body and Wheels, and the getters hand
 * out those stored values. Visibility is the exception: it is worked out on demand and cached.
 * ResetVehicle moves the body first and raises its event last, so listeners such as the wheels see
 * a vehicle that has already been stopped.
 */
#include "vehicles/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "common/ActionExtentions.h"
#include "common/B.h"
#include "common/C.h"
#include "common/VectorExtentions.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {
constexpr float VisibilityCheckInterval = 0.5f;  // s of game time between renderer queries
}  // namespace

void VehicleController::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("ShowBoundsGizmo", ShowBoundsGizmo);
  v.Visit("VehicleName", VehicleName);
  v.Visit("Wheels", Wheels);
  v.Visit("COM", COM);
  v.Visit("BaseViews", BaseViews);
  v.Visit("FirstPersonCameraPos", FirstPersonCameraPos);
}

void VehicleController::OnCreate() {
  _RB = GetComponent<Engine::Rigidbody>();
  if (!_RB) Engine::Log::Error("[{}] VehicleController without a Rigidbody on its object", GetSceneObject().Name);
  if (!COM) {
    Engine::Log::Error("[{}] VehicleController without a COM marker", GetSceneObject().Name);
  } else if (_RB) {
    // LocalPosition is relative to the marker's parent, so it equals a point in body space only
    // while the marker sits directly under this object.
    _RB->SetCenterOfMass(COM->LocalPosition());
  }
  MeasureBounds();
}

void VehicleController::OnStart() {
  // Wheels look up their colliders in their own OnCreate and IgnoreInWheels skips a wheel that has
  // none, so this waits until start.
  for (Engine::Rigidbody* body : GetComponentsInChildren<Engine::Rigidbody>(true)) {
    if (body != _RB.Get()) IgnoreInWheels(*body);  // the wheels pass through their own body anyway
  }
}

void VehicleController::IgnoreInWheels(Engine::Rigidbody& body) {
  for (const Engine::Handle<Wheel>& wheel : Wheels) {
    if (Engine::WheelCollider* collider = wheel ? wheel->WheelCollider() : nullptr) collider->IgnoreBody(body);
  }
}

void VehicleController::StopIgnoringInWheels(Engine::Rigidbody& body) {
  for (const Engine::Handle<Wheel>& wheel : Wheels) {
    if (Engine::WheelCollider* collider = wheel ? wheel->WheelCollider() : nullptr) collider->StopIgnoring(body);
  }
}

void VehicleController::MeasureBounds() {
  Engine::Transform& transform = GetTransform();
  const glm::quat savedRotation = transform.Rotation();
  // Measured upright, so the world box's axes are the vehicle's own.
  transform.SetRotation(glm::quat(1, 0, 0, 0));

  const std::vector<Engine::MeshRenderer*> renderers = GetComponentsInChildren<Engine::MeshRenderer>();
  Engine::MeshRenderer* largest = nullptr;
  float largestDiagonal = 0;
  Engine::Bounds combined;
  for (Engine::MeshRenderer* renderer : renderers) {
    const Engine::Bounds box = renderer->WorldBounds();
    // The first box replaces the default one outright, so only real renderer boxes shape the
    // result.
    if (!largest) {
      combined = box;
    } else {
      combined.Encapsulate(box.Min());
      combined.Encapsulate(box.Max());
    }
    const glm::vec3 size = box.Size();
    const float diagonal = size.x * size.x + size.y * size.y + size.z * size.z;
    // Squared diagonals are enough for a comparison. The strict test keeps the earlier renderer on
    // a tie.
    if (!largest || diagonal > largestDiagonal) {
      largest = renderer;
      largestDiagonal = diagonal;
    }
  }
  // The centre must be converted while the object is still upright, in the same pose as the boxes.
  // With extents of 0.9, 0.7 and 2.2 the size becomes 4.4.
  _Bounds.Center = transform.InverseTransformPoint(combined.Center);
  _Bounds.Extents = combined.Extents;
  _Size = 2.0f * std::max({combined.Extents.x, combined.Extents.y, combined.Extents.z});
  if (BaseViews.empty() && largest) BaseViews.emplace_back(largest);

  transform.SetRotation(savedRotation);
}

float VehicleController::HorizontalAngle(const glm::vec3& forward, const glm::vec3& velocity) {
  const float angle =
      Engine::SignedAngle(VectorExtentions::ZeroHeight(forward), VectorExtentions::ZeroHeight(velocity), Engine::Up);
  return std::isnan(angle) ? 0.0f : angle;  // a non-finite velocity must not reach the steering
}

void VehicleController::OnPhysicsStep() {
  if (!_RB) return;
  const glm::vec3 velocity = _RB->Velocity();
  _CurrentSpeed = glm::length(velocity);
  // The old angle is saved before it is overwritten, so the two values are one physics step apart.
  _PrevVelocityAngle = _VelocityAngle;
  _VelocityAngle = HorizontalAngle(GetTransform().Forward(), velocity);
  _VehicleIsGrounded = false;
  for (const Engine::Handle<Wheel>& wheel : Wheels) {
    if (wheel && wheel->IsGrounded()) {
      _VehicleIsGrounded = true;
      break;
    }
  }
}

bool VehicleController::VehicleIsVisible() const {
  const float now = GetScene().GetRuntime().GetTime().GameTime;
  // A check at 10.0 s answers reads up to 10.5 s; a read at 10.6 s asks the renderers again. The
  // separate flag forces the first query, because a last check time of 0 would otherwise look
  // recent early in the game.
  if (_VisibleChecked && now - _LastCheckVisibleTime <= VisibilityCheckInterval) return _VehicleIsVisible;
  _VehicleIsVisible = std::any_of(BaseViews.begin(), BaseViews.end(),
                                  [](const Engine::Handle<Engine::MeshRenderer>& view) { return view && view->IsVisible(); });
  _LastCheckVisibleTime = now;
  _VisibleChecked = true;
  return _VehicleIsVisible;
}

float VehicleController::SpeedInHour() const {
  const GameBalance::GameSettings* settings = B::GameSettings();
  const bool miles = settings && settings->EnumMeasurementSystem == MeasurementSystem::Mile;
  return _CurrentSpeed * (miles ? C::MPHMult : C::KPHMult);
}

int VehicleController::VehicleDirection() const {
  if (_CurrentSpeed < 1.0f) return 0;
  // An angle of exactly 90 degrees, sliding straight sideways, counts as -1.
  return std::abs(_VelocityAngle) < 90.0f ? 1 : -1;
}

void VehicleController::OnCollisionBegin(const Engine::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionAction, *this, collision);
}

void VehicleController::OnCollisionContinue(const Engine::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionStayAction, *this, collision);
}

void VehicleController::ResetVehicle() {
  if (_RB) {
    _RB->SetVelocity(glm::vec3(0));
    _RB->SetAngularVelocity(glm::vec3(0));
    // Only the yaw survives, so pitch and roll are dropped and the vehicle lands on its wheels
    // facing the way it did. The lift is along world up, whatever the tilt was.
    const float yaw = Engine::ToEuler(GetTransform().Rotation()).y;
    _RB->SetPosition(_RB->Position() + Engine::Up * 2.0f);
    _RB->SetRotation(Engine::Euler(0, yaw, 0));
  }
  ActionExtentions::SafeInvoke(ResetVehicleAction);
}

}  // namespace Torvan
