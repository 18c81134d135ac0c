#pragma once
// What happened to a car between two telemetry rows, as text: collisions, resets, gear changes.

#include <string>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {
class CarController;
}

namespace TorvanApp {

/// Subscribes to one car at a time, each subscription bound to this component, and keeps what
/// it hears until taken: "collision 7.31 m/s with Wall" (the head-on part of the impact speed,
/// as the game's effects measure it), "reset", "gear 2".
class CarEvents final : public Engine::Component {
 public:
  /// Hears `car` from now on and no longer the car before it.
  void Watch(Torvan::CarController& car);
  /// Adds an event of the caller's own ("switch Pickup").
  void Note(std::string text);
  /// The events since the last call, in order, joined by "; "; "" when there were none.
  std::string Take();

 private:
  void Unwatch();

  Engine::Handle<Torvan::CarController> _Car;
  Engine::Event<>::SubscriptionId _Collision = 0;
  Engine::Event<>::SubscriptionId _Reset = 0;
  Engine::Event<>::SubscriptionId _Gear = 0;
  std::vector<std::string> _Pending;
};

}  // namespace TorvanApp
