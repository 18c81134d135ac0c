/*
 * Instantiates one car from a list at creation, picked by the menu's CarSelector::carIndex plus
 * this spawner's offset, then applies the authored name, tag and layer.
 */
#include "menu/CarSpawner.h"

#include "Engine/Core/Log.h"
#include "Engine/Scene/Scene.h"
#include "menu/CarSelector.h"

namespace Torvan {

void CarSpawner::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("carPrefabs", carPrefabs);
  v.Visit("spawnPoint", spawnPoint);
  v.Visit("spawnedName", spawnedName);
  v.Visit("spawnedTag", spawnedTag);
  v.Visit("spawnedLayer", spawnedLayer);
  v.Visit("carIndexOffset", carIndexOffset);
}

void CarSpawner::OnCreate() { SpawnCar(); }

void CarSpawner::SpawnCar() {
  const std::int32_t index = CarSelector::carIndex;
  const auto count = static_cast<std::int32_t>(carPrefabs.size());
  // This also catches an empty list, so the remainders below never divide by zero.
  if (index < 0 || index >= count) {
    if (carIndexOffset == 0) Engine::Log::Error("Invalid carIndex: {}", index);
    return;
  }
  const std::int32_t offset = carIndexOffset % count;
  // The offset is now within ±(count - 1), so adding count keeps the sum positive. With 4 cars,
  // index 1 and offset -6: the remainder is -2, and (1 - 2 + 4) % 4 gives slot 3.
  const std::int32_t slot = (index + offset + count) % count;
  const Engine::SceneObject* prefab = carPrefabs[static_cast<std::size_t>(slot)].Get();
  if (!prefab) return;
  const Engine::Transform& at = spawnPoint ? *spawnPoint : GetTransform();
  Engine::SceneObject* car = GetScene().Instantiate(*prefab, at.Position(), at.Rotation());
  if (!car) return;
  if (!spawnedName.empty()) car->Name = spawnedName;
  if (!spawnedTag.empty()) car->Tag = spawnedTag;
  if (spawnedLayer >= 0 && spawnedLayer <= 31) car->SetLayer(spawnedLayer);
  _Spawned = car;
}

}  // namespace Torvan
