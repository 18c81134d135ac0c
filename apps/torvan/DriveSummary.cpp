/*
 * Adds up the distance and top speed of the player's car over the fixed steps and words them as
 * one line. The car is looked up anew at each step, so the totals run on when it changes, while
 * Line names the last one seen.
 */
#include "DriveSummary.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Scene/SceneObject.h"
#include "common/C.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace TorvanApp {

DriveSummary::DriveSummary(Torvan::CarController* fallback) : _Fallback(fallback) {}

// The game controller's car comes first, then the fallback; nullptr when there is neither.
Torvan::CarController* DriveSummary::Car() const {
  if (const Torvan::GameController* game = Torvan::GameController::Instance()) {
    if (Torvan::CarController* car = game->PlayerCar1()) return car;
  }
  return _Fallback.Get();
}

void DriveSummary::FixedStep(float dt) {
  Torvan::CarController* car = Car();
  if (!car) return;
  _Last.Reset(car);
  // Speed times step: 20 m/s over 0.02 s adds 0.4 m.
  _Distance += static_cast<double>(car->CurrentSpeed()) * dt;
  _TopSpeed = std::max(_TopSpeed, car->CurrentSpeed());
}

std::string DriveSummary::Line() const {
  const Torvan::CarController* car = _Last.Get();
  if (!car) return {};
  // A spawned player's car is called "Player" whichever car it is: say which.
  const std::string& name = car->GetSceneObject().Name;
  const std::string model = car->VehicleName == name ? std::string() : fmt::format(" ({})", car->VehicleName);
  return fmt::format("player car \"{}\"{}: {:.0f} m driven, top speed {:.0f} km/h, now {:.0f} km/h in gear {}",
                     name, model, _Distance, _TopSpeed * Torvan::C::KPHMult,
                     car->CurrentSpeed() * Torvan::C::KPHMult, car->CurrentGear());
}

}  // namespace TorvanApp
