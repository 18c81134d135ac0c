#pragma once
// The scene's ground registry: finds the ground entity of a touched object and holds the
// default ground.

#include <cstdint>
#include <unordered_map>

#include "Engine/Scene/Handle.h"
#include "common/Singleton.h"
#include "vehicles/GroundConfig.h"
#include "vehicles/IGroundEntity.h"

namespace Engine {
class SceneObject;
}

namespace Torvan {

/// One per scene; when a scene has none, the first request for the default ground makes one
/// from ResourcesSettings.DefaultGroundDetection.
class GroundDetection : public Singleton<GroundDetection> {
 public:
  /// Ground used in the air, after a reset and on objects without a ground entity.
  GroundConfigPtr DefaultGroundConfig = std::make_shared<GroundConfig>();

  void Reflect(Engine::FieldVisitor& v) override;
  void OnCreate() override;

  /// The live instance's DefaultGroundConfig. Without an instance, one is created first from the
  /// ResourcesSettings.DefaultGroundDetection template and "GroundDetection has been created" is
  /// logged; when that template is missing (one error line) a plain instance whose default ground
  /// has full grip (WheelStiffness 1) takes its place, so wheels keep their grip. Empty only
  /// without a running engine.
  static GroundConfigPtr GetDefaultGroundConfig();

  /// The ground entity on `go` itself (not its parents or children), or nullptr. Each object is
  /// looked up once per scene; later calls answer from the cache, "none" included. Without an
  /// instance: the error "Scene without GroundDetection" and nullptr (nothing is created here).
  static IGroundEntity* GetGroundEntity(const Engine::SceneObject& go);

  /// Number of objects looked up so far (cache entries).
  std::size_t CachedCount() const { return GroundsDictionary.size(); }

 private:
  /// The registered instance; else a GroundDetection of the scene whose creation has not run yet
  /// (the scene loads objects in order, and a wheel may ask before that object was created).
  static GroundDetection* FindLive();
  static GroundDetection* CreateFromTemplate();

  /// Object instance id -> its ground entity; ids are never reused, so a destroyed object
  /// cannot alias a new one at the same address. The handle reads absent once the entity goes.
  std::unordered_map<std::uint64_t, Engine::Handle<IGroundEntity>> GroundsDictionary;
};

}  // namespace Torvan
