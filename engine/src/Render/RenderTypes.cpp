#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"

namespace Engine {

void RegisterRenderTypes() {
  auto& registry = TypeRegistry::Instance();
  registry.RegisterAsset<Mesh>("Mesh");
  registry.RegisterComponent<MeshFilter>("MeshFilter");
}

}  // namespace Engine
