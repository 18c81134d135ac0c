#pragma once
// Places a chosen number of obstacles when the level starts: each a different template at a
// different spawn point, picked at random.

#include <cstdint>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"

namespace Torvan {

/// When created it draws, numberOfObjectsToSpawn times, a spawn point and then a template from
/// those not used yet (integer draws from the runtime's random source, so a seeded run repeats)
/// and places a copy of the template at the point's world position and rotation.
///
/// Fewer spawn points than numberOfObjectsToSpawn logs "Yeterli spawn noktası yok!", else fewer
/// templates logs "Yeterli sayıda farklı obje yok!"; either places nothing. A drawn entry that is
/// empty (a missing template or point) is one error line and nothing is placed for it; the rest
/// are placed. Zero or a negative count places nothing, silently.
class RandomSpawnerSC : public Engine::Component {
 public:
  // ---- authored ----
  /// Candidate obstacles, each used at most once.
  std::vector<Engine::Handle<Engine::SceneObject>> objectsToSpawn;
  /// How many obstacles to place; ≤ the number of spawn points and of templates.
  std::int32_t numberOfObjectsToSpawn = 10;
  /// Candidate places, each used at most once.
  std::vector<Engine::Handle<Engine::Transform>> spawnPoints;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Places the obstacles.
  void OnCreate() override;

  // ---- run-time state ----
  /// The copies placed, in the order they were drawn.
  const std::vector<Engine::Handle<Engine::SceneObject>>& Spawned() const { return _Spawned; }

 private:
  /// False, with the spawner's error line, when the lists are too short for the count.
  bool HasEnoughCandidates() const;
  /// Places the template at `objectIndex` on the point at `pointIndex`, or says which is empty.
  void Place(std::size_t pointIndex, std::size_t objectIndex);

  std::vector<Engine::Handle<Engine::SceneObject>> _Spawned;
};

}  // namespace Torvan
