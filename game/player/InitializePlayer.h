#pragma once
// Base of every per-player component: binds one component to the vehicle the player drives.

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "vehicles/CarController.h"

namespace Torvan {

class GameController;

/// The player object's root and its parts (input, camera, display) derive from this. The game
/// controller binds the root right after instantiating a player template; the root passes the
/// vehicle on to its parts.
class InitializePlayer : public Engine::Component {
 public:
  // ---- authored ----
  /// A vehicle to bind to on the first frame when no game controller binds this one; optional.
  Engine::Handle<VehicleController> TargetVehicle;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Binds TargetVehicle when it is set. Parts with a first frame of their own replace this.
  void OnStart() override;

  /// Binds `vehicle`: Vehicle takes it whatever it is, Car takes it only when it is a car, and
  /// IsInitialized tells whether it is present (not null and not on an object being destroyed).
  /// A missing vehicle logs "Error initialize player: Car is null" once per call. Returns
  /// IsInitialized. Derived parts call this first.
  virtual bool Initialize(VehicleController* vehicle);

  /// The bound vehicle; absent before binding and once it is destroyed.
  VehicleController* Vehicle() const { return _Vehicle.Get(); }
  /// The bound vehicle when it is a car (bikes included), else absent.
  CarController* Car() const { return _Car.Get(); }
  /// The last Initialize bound a present vehicle.
  bool IsInitialized() const { return _IsInitialized; }
  /// The live game controller, or nullptr.
  static Torvan::GameController* GameController();

 private:
  Engine::Handle<VehicleController> _Vehicle;
  Engine::Handle<CarController> _Car;
  bool _IsInitialized = false;
};

}  // namespace Torvan
