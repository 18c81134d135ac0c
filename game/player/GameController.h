#pragma once
// The scene singleton that starts a level for the player and serves the game-flow commands:
// next car, rebuild the car, restart the level, game speed.

#include <vector>

#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"
#include "Engine/UI/Graphic.h"
#include "common/Singleton.h"
#include "player/InitializePlayer.h"

namespace Torvan {

class MobileUI;

/// On its first frame it collects the level's vehicles, picks the player's car (the first
/// "Player"-tagged one, or a copy of the first car template of the settings placed at the first
/// "Respawn" point), records the template every vehicle is rebuilt from and creates the player
/// object. Every frame it reads F2 (rebuild), F3 (restart), N (next car) and keypad plus/minus
/// (game speed ±0.1 within [0.1, 2]). A level without a WorldBounds gets one on the controller's
/// object at start.
///
/// Missing settings, templates or cars are one error line each; the level runs on without a
/// player then.
class GameController : public Singleton<GameController> {
 public:
  // ---- authored ----
  /// Shows the game speed while it differs from 1; optional.
  Engine::Handle<Engine::Text> TimeScaleText;
  /// Start points; index 0 is the one used. Left empty, the "Respawn"-tagged objects fill it.
  std::vector<Engine::Handle<Engine::Transform>> StartPositions;
  /// The cars the player switches between; "Player"-tagged cars are appended at start.
  std::vector<Engine::Handle<CarController>> AllCars;

  void Reflect(Engine::FieldVisitor& v) override;
  /// The start procedure.
  void OnStart() override;
  /// The keyboard commands, in the order F2, F3, N, keypad plus, keypad minus.
  void OnUpdate() override;
  /// Takes its listeners off the touch panel's buttons.
  void OnDestroy() override;

  /// Moves player 1 to the next car of AllCars, wrapping; a current car that is not in the list
  /// moves to the first. The old car keeps whatever driver it had. An empty list does nothing.
  void SetNextCar();
  /// Replaces player 1's car by a fresh copy of its template 2 units above its place, with its
  /// rotation (a car on its roof is rebuilt on its roof). A template that no longer exists is
  /// one error line and the car stays.
  void TryResetCar();
  /// Reloads the active level by its index in the scene list, at the end of the frame.
  void RestartScene();

  // ---- run-time state ----
  /// The player object of player 1; absent before the start procedure.
  InitializePlayer* Player1() const { return _Player1.Get(); }
  /// A slot for a second player; nothing fills it.
  InitializePlayer* Player2() const { return _Player2.Get(); }
  /// The car player 1 drives.
  CarController* PlayerCar1() const { return _PlayerCar1.Get(); }
  /// A slot for a second player's car; nothing fills it.
  CarController* PlayerCar2() const { return _PlayerCar2.Get(); }
  /// Every vehicle of the level, in the scene's find-all order (rebuilt cars keep their slot).
  const std::vector<Engine::Handle<VehicleController>>& AllVehicles() const { return _AllVehicles; }
  /// Parallel to AllVehicles: entry i is the template vehicle i is rebuilt from.
  const std::vector<Engine::Handle<VehicleController>>& VehiclePrefabs() const { return _VehiclePrefabs; }

  /// Always false: there is exactly one player.
  static bool SplitScreen() { return false; }
  /// The engine reports a mobile platform (touch controls, the mobile player template).
  static bool IsMobilePlatform();

 private:
  // Phases of the start procedure.
  void CollectStartPositions();
  void CollectCars();
  void ChoosePlayerCar();
  void SpawnPlayerCar();
  void BuildVehiclePrefabs();
  void PruneMissingCars();

  /// Gives `car` a player object (a new one unless `player` already drives it) and returns it.
  InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);
  InitializePlayer* InstantiatePlayer();
  /// Copies `prefab` at `position`, `rotation`; nullptr with one error line when it is no car.
  CarController* InstantiateCar(VehicleController* prefab, const glm::vec3& position, const glm::quat& rotation);
  void ReplaceCar(CarController& old, CarController& copy);
  /// Changes the engine's time scale by `delta` within [0.1, 2] and updates TimeScaleText.
  void ChangeTimeScale(float delta);
  glm::vec3 StartPosition() const;
  glm::quat StartRotation() const;

  /// On a mobile platform, wires the next-car, repair and restart buttons of the touch panel
  /// instance when it is not the one already wired. The panel may come with the player object,
  /// so this runs again whenever a player object is made.
  void WirePanelButtons();
  void UnwirePanelButtons();

  Engine::Handle<MobileUI> _WiredPanel;
  Engine::Event<>::SubscriptionId _NextCarListener = 0;
  Engine::Event<>::SubscriptionId _RepairListener = 0;
  Engine::Event<>::SubscriptionId _RestartListener = 0;
  Engine::Handle<InitializePlayer> _Player1;
  Engine::Handle<InitializePlayer> _Player2;
  Engine::Handle<CarController> _PlayerCar1;
  Engine::Handle<CarController> _PlayerCar2;
  std::vector<Engine::Handle<VehicleController>> _AllVehicles;
  std::vector<Engine::Handle<VehicleController>> _VehiclePrefabs;
};

}  // namespace Torvan
