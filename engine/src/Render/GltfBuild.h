#pragma once
// Turns a parsed glTF document into a GltfModel's meshes, materials, textures and nodes.

#include <array>
#include <map>
#include <string>
#include <utility>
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
  /// The vertices read so far for one mesh: by accessors of (position, normal, uv), the first
  /// vertex and the count they became, so primitives sharing them share the vertices.
  struct MeshVertices {
    std::map<std::array<int, 3>, std::pair<std::int32_t, std::int32_t>> First;
    bool MissingNormals = false;
    bool HasUV = false;
  };
  bool AddPrimitive(std::size_t meshIndex, std::size_t primitiveIndex, const tinygltf::Primitive& primitive, Mesh& mesh,
                    MeshVertices& shared);
  bool AppendVertices(const std::array<int, 3>& sources, Mesh& mesh, MeshVertices& shared, std::string& error);
  bool BuildNodes();
  bool AddNode(int index, int parent, std::vector<bool>& seen);
  void BuildModelSpaceMeshes();
};

}  // namespace Engine
