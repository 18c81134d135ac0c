#pragma once
// Turns a parsed glTF document into a GltfModel's meshes, materials, textures and nodes.

#include <string>
#include <vector>

#include "Engine/Render/GltfModel.h"

namespace tinygltf {
class Model;
struct Primitive;
}

namespace Engine {

/// One use: Build() fills `Out` from `In` or stops at the first problem, leaving `Error` set
/// (one line) and `Out` partly filled for the caller to clear.
struct GltfBuilder {
  const tinygltf::Model& In;
  GltfModel& Out;
  std::string Error;

  bool Build();

 private:
  bool Fail(std::string message);
  bool CheckExtensions();
  bool BuildTextures();
  bool BuildMaterials();
  bool BuildMeshes();
  bool AddPrimitive(std::size_t meshIndex, std::size_t primitiveIndex, const tinygltf::Primitive& primitive, Mesh& mesh,
                    bool& missingNormals, bool& hasUV);
  bool BuildNodes();
  bool AddNode(int index, int parent, std::vector<bool>& seen);
  void BuildModelSpaceMeshes();
};

}  // namespace Engine
