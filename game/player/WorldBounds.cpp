/*
 * Keeps vehicles inside a box by checking their body positions each physics step and moving strays
 * back. OnStart takes the level's box, widens it unless Size was authored, and then registers the
 * vehicles already present; FindVehicles needs that order because it tests their positions against
 * the finished box. After that, each step either tries to refresh a watched vehicle's safe pose or
 * resets the vehicle. _Box decides who is outside, while _Level, which has no margin, is where
 * NearestGround looks for ground. Without bounds the step does nothing.
 */
#include "player/WorldBounds.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

namespace {

constexpr float DefaultMargin = 5;
constexpr float DefaultHeadroom = 100;
constexpr int SearchInterval = 25;        // physics steps between looks for new vehicles (0.5 s)
constexpr float StillSpeed = 0.5f;        // m/s; slower counts as standing
constexpr float MinUprightCosine = 0.85f;  // tilted less than about 32 degrees

// Puts a negative or non-finite `value` back to `fallback`, noting it in `issues`.
void AtLeastZero(float& value, float fallback, const char* field, std::string& issues) {
  // Finiteness is tested separately because positive infinity would pass the comparison with 0.
  if (std::isfinite(value) && value >= 0) return;
  issues += fmt::format("{}{} {} must be finite and at least 0; using {}", issues.empty() ? "" : "; ", field, value,
                        fallback);
  value = fallback;
}

}  // namespace

void WorldBounds::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Center", Center);
  v.Visit("Size", Size);
  v.Visit("Margin", Margin);
  v.Visit("Headroom", Headroom);
}

std::string WorldBounds::OnLoaded() {
  std::string issues;
  AtLeastZero(Size.x, 0, "Size.x", issues);
  AtLeastZero(Size.y, 0, "Size.y", issues);
  AtLeastZero(Size.z, 0, "Size.z", issues);
  // A box needs all three edges: an authored (-4, 10, 20) has become (0, 10, 20) by now, so it is
  // cleared and OnStart measures the level instead.
  if (Size != glm::vec3(0) && (Size.x == 0 || Size.y == 0 || Size.z == 0)) {
    issues += fmt::format("{}Size ({}, {}, {}) has no volume; the bounds come from the level", issues.empty() ? "" : "; ",
                          Size.x, Size.y, Size.z);
    Size = glm::vec3(0);
  }
  AtLeastZero(Margin, DefaultMargin, "Margin", issues);
  AtLeastZero(Headroom, DefaultHeadroom, "Headroom", issues);
  return issues;
}

void WorldBounds::OnStart() {
  _HasBounds = MeasureLevel(_Level);
  if (!_HasBounds) return;
  glm::vec3 lo = _Level.Min();
  glm::vec3 hi = _Level.Max();
  if (Size == glm::vec3(0)) {
    lo -= glm::vec3(Margin);
    hi += glm::vec3(Margin, Headroom, Margin);
  }
  _Box = Engine::Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  FindVehicles();
}

bool WorldBounds::MeasureLevel(Engine::Bounds& box) const {
  if (Size != glm::vec3(0)) {
    box = Engine::Bounds{Center, Size * 0.5f};
    return true;
  }
  GetScene().GetRuntime().Physics().Flush();  // shapes of colliders enabled this frame
  bool any = false;
  glm::vec3 lo(0);
  glm::vec3 hi(0);
  for (const Engine::Collider* collider : GetScene().FindObjectsOfType<Engine::Collider>()) {
    if (!collider->IsActiveAndEnabled() || collider->IsTrigger || collider->AttachedRigidbody()) continue;
    const Engine::Bounds shape = collider->WorldBounds();
    if (shape.Extents == glm::vec3(0)) continue;  // no shape
    // The first shape sets both corners; merging it with the zero starting values would stretch
    // the box to the world origin.
    lo = any ? glm::min(lo, shape.Min()) : shape.Min();
    hi = any ? glm::max(hi, shape.Max()) : shape.Max();
    any = true;
  }
  box = Engine::Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  return any;
}

bool WorldBounds::Contains(const glm::vec3& point) const {
  const glm::vec3 lo = _Box.Min();
  const glm::vec3 hi = _Box.Max();
  // Written so that a non-finite point is outside.
  return _HasBounds && point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
         point.z <= hi.z;
}

void WorldBounds::OnPhysicsStep() {
  if (!_HasBounds) return;
  // FindVehicles restarts the counter, so a vehicle spawned during play goes unwatched for at most
  // 25 steps.
  if (++_StepsSinceSearch >= SearchInterval) FindVehicles();
  for (Watched& watched : _Watched) {
    VehicleController* vehicle = watched.Vehicle.Get();
    // A disabled or bodiless vehicle is skipped but stays listed with its safe pose, so watching
    // resumes once it is active again.
    if (!vehicle || !vehicle->IsActiveAndEnabled() || vehicle->GetSceneObject().DestroyQueued() || !vehicle->RB()) {
      continue;
    }
    if (Contains(vehicle->RB()->Position())) {
      NoteSafePlace(watched);
    } else {
      ResetToSafePlace(watched);
    }
  }
}

void WorldBounds::FindVehicles() {
  _StepsSinceSearch = 0;
  std::erase_if(_Watched, [](const Watched& watched) { return !watched.Vehicle; });
  for (VehicleController* vehicle : GetScene().FindObjectsOfType<VehicleController>()) {
    const bool known = std::any_of(_Watched.begin(), _Watched.end(),
                                   [&](const Watched& watched) { return watched.Vehicle.Get() == vehicle; });
    if (known) continue;
    // Until it has stood anywhere, where it was spawned is the best guess.
    const Engine::Transform& pose = vehicle->GetTransform();
    // A vehicle first seen outside the box gets no safe place, so until it has stood inside, a
    // reset goes through NearestGround.
    _Watched.push_back({vehicle, Contains(pose.Position()), pose.Position(), pose.Rotation()});
  }
}

void WorldBounds::NoteSafePlace(Watched& watched) const {
  const VehicleController& vehicle = *watched.Vehicle;
  const Engine::Transform& pose = vehicle.GetTransform();
  if (!vehicle.VehicleIsGrounded() || vehicle.CurrentSpeed() > StillSpeed) return;
  // A car on a 45 degree slope gives about 0.71 and is refused; at 20 degrees the value is about
  // 0.94 and passes.
  if (glm::dot(pose.Up(), Engine::Up) < MinUprightCosine) return;
  watched.HasSafePlace = true;
  watched.SafePosition = pose.Position();
  watched.SafeRotation = pose.Rotation();
}

void WorldBounds::ResetToSafePlace(Watched& watched) const {
  VehicleController& vehicle = *watched.Vehicle;
  Engine::Rigidbody& body = *vehicle.RB();
  // Read before SetPosition overwrites it, because the log line reports where the vehicle left.
  const glm::vec3 from = body.Position();
  body.SetPosition(watched.HasSafePlace ? watched.SafePosition : NearestGround(vehicle));
  // Without a safe place there is no rotation to restore, and righting the vehicle is left to
  // ResetVehicle.
  if (watched.HasSafePlace) body.SetRotation(watched.SafeRotation);
  vehicle.ResetVehicle();  // stops every wheel's spin too
  Engine::Log::Info("[{}] left the world at ({:.0f}, {:.0f}, {:.0f}); back at its last safe place",
                    vehicle.GetSceneObject().Name, from.x, from.y, from.z);
}

glm::vec3 WorldBounds::NearestGround(const VehicleController& vehicle) const {
  // Inset by the vehicle's size so the ray comes down on the level rather than past its edge.
  const glm::vec3 inset = glm::min(glm::vec3(vehicle.Size()), _Level.Extents);
  // Capping the inset at the extents keeps the two limits in order: in a level 6 m wide, a vehicle
  // of size 4 is inset by 3 and both limits meet at the centre.
  const glm::vec3 at = glm::clamp(vehicle.GetTransform().Position(), _Level.Min() + inset, _Level.Max() - inset);
  const glm::vec3 top(at.x, _Level.Max().y + 1, at.z);
  Engine::RaycastHit hit;
  Engine::PhysicsWorld& physics = GetScene().GetRuntime().Physics();
  // The ray starts 1 m above the level and is 2 m longer than its height, so it ends 1 m below the
  // lowest point. On a miss the vehicle is put at the ray's start.
  if (physics.Raycast(top, -Engine::Up, _Level.Size().y + 2, hit, 0xffffffffu, vehicle.RB())) return hit.Point;
  return top;
}

}  // namespace Torvan
