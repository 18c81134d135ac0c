/*
 * Pairs templates with spawn points at random, without reuse. OnCreate keeps two lists of unused
 * indices, draws one from each per round, hands the pair to Place and erases both; Place resolves
 * them and records the copy in _Spawned. HasEnoughCandidates must pass first, because the loop
 * shortens both lists every round and never tests them for being empty.
 */
#include "level/RandomSpawnerSC.h"

#include <numeric>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

void RandomSpawnerSC::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("objectsToSpawn", objectsToSpawn);
  v.Visit("numberOfObjectsToSpawn", numberOfObjectsToSpawn);
  v.Visit("spawnPoints", spawnPoints);
}

bool RandomSpawnerSC::HasEnoughCandidates() const {
  // Signed on both sides, so a count of -1 is below every size and passes; the loop then runs zero
  // times.
  const auto n = static_cast<std::int64_t>(numberOfObjectsToSpawn);
  if (static_cast<std::int64_t>(spawnPoints.size()) < n) {
    Engine::Log::Error("Yeterli spawn noktası yok!");
    return false;
  }
  if (static_cast<std::int64_t>(objectsToSpawn.size()) < n) {
    Engine::Log::Error("Yeterli sayıda farklı obje yok!");
    return false;
  }
  return true;
}

void RandomSpawnerSC::OnCreate() {
  if (!HasEnoughCandidates()) return;
  // Indices into the authored lists, so an empty entry can be named by its place.
  std::vector<std::size_t> points(spawnPoints.size());
  std::vector<std::size_t> objects(objectsToSpawn.size());
  std::iota(points.begin(), points.end(), std::size_t{0});
  std::iota(objects.begin(), objects.end(), std::size_t{0});
  Engine::Random& random = GetScene().GetRuntime().GetRandom();
  for (std::int32_t i = 0; i < numberOfObjectsToSpawn; ++i) {
    // The draw is a position in the shrinking list, not an authored index: once 1 has left {0, 1,
    // 2}, position 1 means entry 2. Swapping the two draws would change what a seeded run places.
    const auto point = static_cast<std::size_t>(random.Range(0, static_cast<int>(points.size())));
    const auto object = static_cast<std::size_t>(random.Range(0, static_cast<int>(objects.size())));
    Place(points[point], objects[object]);
    // Both are used up even if Place found an empty entry, so no round is redrawn.
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(point));
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(object));
  }
}

void RandomSpawnerSC::Place(std::size_t pointIndex, std::size_t objectIndex) {
  const Engine::SceneObject* original = objectsToSpawn[objectIndex].Get();
  const Engine::Transform* point = spawnPoints[pointIndex].Get();
  // With both empty, the message names only objectsToSpawn.
  if (!original || !point) {
    Engine::Log::Error("[{}.RandomSpawnerSC] {} {} is empty; nothing placed for it", GetSceneObject().Name,
                       original ? "spawnPoints" : "objectsToSpawn", original ? pointIndex : objectIndex);
    return;
  }
  if (Engine::SceneObject* copy = GetScene().Instantiate(*original, point->Position(), point->Rotation())) {
    _Spawned.emplace_back(copy);
  }
}

}  // namespace Torvan
