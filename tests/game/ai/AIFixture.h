#pragma once
// Paths built in code, configuration assets added to the store, and cars from the repository's
// templates for the drivers to take over.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Data/AssetStore.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "ai/AIConfigs.h"
#include "ai/AIPath.h"
#include "game/vehicles/CarControllerFixture.h"

namespace TorvanTest {

struct PathWaypoint {
  glm::vec3 Position{0};
  float Left = 1, Right = 2, Limit = 20;  ///< m, m, m/s
};

/// A path object with a child node per waypoint, created once its fields are set.
inline Torvan::AIPath& MakePath(Engine::Scene& scene, const std::vector<PathWaypoint>& waypoints, bool looped,
                                Torvan::GameBalance::BaseAIConfigAsset* asset = nullptr) {
  Engine::SceneObject& object = scene.CreateObject("Path");
  object.SetActive(false);
  auto* path = object.AddComponent<Torvan::AIPath>();
  path->LoopedPath = looped;
  path->AIConfigAsset = asset;
  for (const PathWaypoint& w : waypoints) {
    Engine::SceneObject& node = scene.CreateObject("W", &object.GetTransform());
    node.GetTransform().SetPosition(w.Position);
    path->Waypoints.emplace_back(&node.GetTransform(), w.Left, w.Right, w.Limit);
  }
  object.SetActive(true);
  return *path;
}

/// A car on the long test strip (along +z from the origin) for a computer driver to take over.
class AIDriverTest : public CarTest {
 protected:
  /// A configuration asset of type T added to the store under `name`.
  template <class T>
  T& AddConfig(const std::string& name) {
    return *static_cast<T*>(RuntimeRef().Assets().Add(name, std::make_unique<T>()));
  }
};

}  // namespace TorvanTest
