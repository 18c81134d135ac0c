/*
 * Tracks the car a run drives: the game controller's player car once there is one, else the car
 * bound by name. Bind comes before the first frame because it reorders the controller's list ahead
 * of its start procedure, and BeginFrame repeats that when it meets a controller it has not seen.
 */
#include "DrivenCar.h"

#include <algorithm>
#include <vector>

#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "ScriptedDrive.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace TorvanApp {

namespace {

// The start procedure gives the player the first car of AllCars, after adding the "Player"-tagged
// ones; filling the list here, turned to begin at `car`, keeps the order N cycles through.
void MakePlayersFirstCar(Torvan::GameController& game, Torvan::CarController& car) {
  std::vector<Engine::Handle<Torvan::CarController>>& cars = game.AllCars;
  std::erase_if(cars, [](const auto& c) { return !c; });
  const auto listed = [&](const Torvan::CarController* c) {
    return std::any_of(cars.begin(), cars.end(), [&](const auto& h) { return h.Get() == c; });
  };
  for (Torvan::CarController* tagged : game.GetScene().FindObjectsOfType<Torvan::CarController>()) {
    // The listed check keeps a car already in the list from being added twice.
    if (tagged->GetSceneObject().Tag == "Player" && !listed(tagged)) cars.emplace_back(tagged);
  }
  const auto at = std::find_if(cars.begin(), cars.end(), [&](const auto& h) { return h.Get() == &car; });
  if (at == cars.end()) {
    cars.insert(cars.begin(), Engine::Handle<Torvan::CarController>(&car));
  } else {
    // Rotating keeps the cyclic order: A, B, C, D with C chosen becomes C, D, A, B.
    std::rotate(cars.begin(), at, cars.end());
  }
}

}  // namespace

DrivenCar::DrivenCar(Engine::Runtime& runtime, std::string name) : _Runtime(runtime), _Name(std::move(name)) {}

bool DrivenCar::Bind(std::string_view command) {
  _Command = std::string(command);
  Torvan::GameController* game = Torvan::GameController::Instance();
  // Remembered so that BeginFrame does not take this same controller for a new one.
  _Game = game;
  if (game && _Name.empty()) return true;  // the controller picks the player's car itself
  Torvan::CarController* car =
      FindDrivenCar(_Runtime, _Name.empty() ? std::string(DefaultDrivenCar) : _Name, _Command);
  if (!car) return false;
  _Car = car;
  if (game) MakePlayersFirstCar(*game, *car);
  return true;
}

Torvan::CarController* DrivenCar::Car() const {
  if (const Torvan::GameController* game = Torvan::GameController::Instance()) {
    if (Torvan::CarController* car = game->PlayerCar1()) return car;
  }
  return _Car.Get();
}

void DrivenCar::BeginFrame(const Engine::Time& /*time*/) {
  Torvan::GameController* game = Torvan::GameController::Instance();
  if (!game || game == _Game.Get()) return;
  // Stored before the lookup, so a car missing from the reloaded level is reported once for that
  // controller and not in each frame.
  _Game = game;
  if (_Name.empty()) return;
  if (Torvan::CarController* car = FindDrivenCar(_Runtime, _Name, _Command)) {
    _Car = car;
    MakePlayersFirstCar(*game, *car);
  }
}

}  // namespace TorvanApp
