#pragma once
// The car a run drives and reports on, followed through the game's car switch, rebuild and restart.

#include <string>
#include <string_view>

#include "Engine/Runtime.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {
class CarController;
class GameController;
}  // namespace Torvan

namespace TorvanApp {

/// The car of this object name drives when none is named and the scene has no game controller.
inline constexpr std::string_view DefaultDrivenCar = "Player";

/// Attached to the runtime as a system. In a scene with a game controller the driven car is the
/// player's car: a named car is made the player's first car before the controller's start
/// procedure (so the player's input, camera and display take it, and N goes on from it in the
/// level's order), again after each restart. Without a game controller it is the object of that
/// name.
class DrivenCar final : public Engine::System {
 public:
  /// `name`: object name of the car; empty: the game controller's choice, else DefaultDrivenCar.
  DrivenCar(Engine::Runtime& runtime, std::string name);

  /// Takes the car from the active scene, which must not have run a frame yet. False with one
  /// error line, prefixed by `command`, when the car is to be found by name and is not there.
  bool Bind(std::string_view command);
  /// The car now: the game controller's player car once it has one, else the bound car;
  /// nullptr while there is none.
  Torvan::CarController* Car() const;

  /// A level reloaded since (F3) has a new game controller that has not started yet: the named
  /// car goes first again.
  void BeginFrame(const Engine::Time& time) override;

 private:
  Engine::Runtime& _Runtime;
  std::string _Name;
  std::string _Command = "run";
  Engine::Handle<Torvan::CarController> _Car;
  Engine::Handle<Torvan::GameController> _Game;
};

}  // namespace TorvanApp
