#pragma once
// Puts the car chosen in the menu into the level, before the level's game controller starts.

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

/// On creation, before any component's first frame, places carPrefabs[CarSelector::carIndex]
/// at spawnPoint, so the game controller finds it among the level's cars (it becomes the
/// player's car when it is tagged "Player" and first in the list). An index outside the list is
/// the error line "Invalid carIndex: " with the index, and nothing is placed.
/// Spawners run in the order the level lists them, so the first one's car leads the list.
class CarSpawner : public Engine::Component {
 public:
  // ---- authored ----
  /// The drivable cars (templates), in the menu selector's order.
  std::vector<Engine::Handle<Engine::SceneObject>> carPrefabs;
  /// Where the chosen car is placed; unset: the spawner's own object.
  Engine::Handle<Engine::Transform> spawnPoint;
  /// Name and tag the placed car takes, so a level can call its player's car "Player" whichever
  /// car was chosen; empty: the template's own.
  std::string spawnedName;
  std::string spawnedTag;
  /// Physics layer of the placed car's root, 0..31 (computer drivers' rays see the cars' layer);
  /// -1: the template's own.
  std::int32_t spawnedLayer = -1;
  /// Places the car this many entries after the chosen one (wrapping round the list), so a level
  /// can also park the other cars, in the menu's order behind the player's. Only the chosen car's
  /// spawner (offset 0) reports an invalid index; the others place nothing without a word.
  std::int32_t carIndexOffset = 0;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnCreate() override;

  /// The car this spawner placed, or none.
  Engine::SceneObject* SpawnedCar() const { return _Spawned.Get(); }

 private:
  void SpawnCar();

  Engine::Handle<Engine::SceneObject> _Spawned;
};

}  // namespace Torvan
