/*
 * Enters the render side's asset and component classes in the type registry, each under a fixed
 * string name. One function does it all on the shared TypeRegistry instance, with the assets first
 * and the components after them.
 */
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/GltfModel.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshGenerators.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/Render/Texture.h"
#include "Engine/Render/TrailRenderer.h"

namespace Engine {

// The names are literals kept apart from the C++ types, so renaming a class leaves its registered
// name as it was, while editing a literal changes the name. A derived mesh such as BoxMesh has an
// entry of its own beside Mesh.
void RegisterRenderTypes() {
  auto& registry = TypeRegistry::Instance();
  registry.RegisterAsset<Mesh>("Mesh");
  registry.RegisterAsset<BoxMesh>("BoxMesh");
  registry.RegisterAsset<CylinderMesh>("CylinderMesh");
  registry.RegisterAsset<CarBodyMesh>("CarBodyMesh");
  registry.RegisterAsset<CarShellMesh>("CarShellMesh");
  registry.RegisterAsset<CarHullMesh>("CarHullMesh");
  registry.RegisterAsset<CarPanelMesh>("CarPanelMesh");
  registry.RegisterAsset<TorusMesh>("TorusMesh");
  registry.RegisterAsset<Material>("Material");
  registry.RegisterAsset<Texture>("Texture");
  registry.RegisterAsset<GltfModel>("GltfModel");
  registry.RegisterComponent<MeshFilter>("MeshFilter");
  registry.RegisterComponent<MeshRenderer>("MeshRenderer");
  registry.RegisterComponent<Camera>("Camera");
  registry.RegisterComponent<Light>("Light");
  registry.RegisterComponent<ParticleSystem>("ParticleSystem");
  registry.RegisterComponent<TextMesh>("TextMesh");
  registry.RegisterComponent<TrailRenderer>("TrailRenderer");
}

}  // namespace Engine
