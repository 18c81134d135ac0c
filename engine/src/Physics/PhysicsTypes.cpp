/*
 * Enters the physics components and the terrain data asset in the shared type registry, each under
 * a fixed string name.
 */
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/TerrainData.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Reflect/TypeRegistry.h"

namespace Engine {

void RegisterPhysicsTypes() {
  auto& registry = TypeRegistry::Instance();
  registry.RegisterComponent<Rigidbody>("Rigidbody");
  registry.RegisterComponent<BoxCollider>("BoxCollider");
  registry.RegisterComponent<SphereCollider>("SphereCollider");
  registry.RegisterComponent<CapsuleCollider>("CapsuleCollider");
  registry.RegisterComponent<MeshCollider>("MeshCollider");
  registry.RegisterComponent<TerrainCollider>("TerrainCollider");
  // Joint itself is not entered, only the two kinds that build a constraint.
  registry.RegisterComponent<ConfigurableJoint>("ConfigurableJoint");
  registry.RegisterComponent<HingeJoint>("HingeJoint");
  registry.RegisterComponent<WheelCollider>("WheelCollider");
  // Terrain data is an asset and not a component, so it goes through the other call.
  registry.RegisterAsset<TerrainData>("TerrainData");
}

}  // namespace Engine
