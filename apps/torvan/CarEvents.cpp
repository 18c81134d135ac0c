/*
 * Turns the events of one watched car into short texts: its callbacks all go through Note into one
 * queue, which Take joins and empties.
 */
#include "CarEvents.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "Engine/Scene/SceneObject.h"
#include "vehicles/CarController.h"

namespace TorvanApp {

namespace {

// Only the part of the velocity along the first contact's normal counts: (3, 0, 4) against normal
// (1, 0, 0) gives 3, not 5. Without contacts it is the full length, 5.
float ImpactSpeed(const Engine::Collision& collision) {
  const glm::vec3 v = collision.RelativeVelocity;
  return collision.Contacts.empty() ? glm::length(v) : std::abs(glm::dot(v, collision.Contacts.front().Normal));
}

}  // namespace

void CarEvents::Watch(Torvan::CarController& car) {
  // The id fields hold one car's subscriptions, so the old ones must go before they are
  // overwritten.
  Unwatch();
  _Car = &car;
  _Collision = car.CollisionAction.Add(*this, [this](Torvan::VehicleController&, const Engine::Collision& collision) {
    const Engine::SceneObject* other = collision.OtherObject.Get();
    Note(fmt::format("collision {:.2f} m/s with {}", ImpactSpeed(collision), other ? other->Name : "?"));
  });
  _Reset = car.ResetVehicleAction.Add(*this, [this] { Note("reset"); });
  _Gear = car.OnChangeGearAction.Add(*this, [this](std::int32_t gear) { Note(fmt::format("gear {}", gear)); });
}

void CarEvents::Unwatch() {
  Torvan::CarController* car = _Car.Get();
  if (!car) return;
  car->CollisionAction.Remove(_Collision);
  car->ResetVehicleAction.Remove(_Reset);
  car->OnChangeGearAction.Remove(_Gear);
  _Car = nullptr;
}

void CarEvents::Note(std::string text) { _Pending.push_back(std::move(text)); }

std::string CarEvents::Take() {
  std::string joined;
  for (const std::string& event : _Pending) joined += (joined.empty() ? "" : "; ") + event;
  _Pending.clear();
  return joined;
}

}  // namespace TorvanApp
