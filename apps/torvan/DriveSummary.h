#pragma once
// What the player's car did during a headless run, in one line for the summary.

#include <string>

#include "Engine/Runtime.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {
class CarController;
}

namespace TorvanApp {

/// Follows the player's car (the game controller's, else the given one) after every physics step.
class DriveSummary final : public Engine::System {
 public:
  explicit DriveSummary(Torvan::CarController* fallback);
  void FixedStep(float dt) override;
  /// "player car "Player": 412 m driven, top speed 143 km/h, now 0 km/h in gear 0"; "" without a car.
  std::string Line() const;

 private:
  Torvan::CarController* Car() const;
  Engine::Handle<Torvan::CarController> _Fallback;
  Engine::Handle<Torvan::CarController> _Last;
  double _Distance = 0;
  float _TopSpeed = 0;
};

}  // namespace TorvanApp
