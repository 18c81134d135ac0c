#pragma once
// Writes meshes, their materials and a node tree as a glTF 2.0 file, so generated models can be
// opened in modelling tools and shipped as examples of imported ones.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"

namespace Engine {

/// One node to write, in this engine's frame.
struct GltfExportNode {
  std::string Name;    ///< the node's name; what GltfModel's part names use
  int Parent = -1;     ///< index of an earlier node in the list, -1 for a root of the scene
  glm::mat4 Local{1};  ///< node space to the parent's space
  const Engine::Mesh* Mesh = nullptr;  ///< may be null (a node that only groups others); shared meshes are written once
  /// The material of each of the mesh's slots; null or missing entries leave the slot without one.
  std::vector<const Material*> Materials;
};

/// Writes `nodes` to `file` (a .gltf) and its vertex data to "<stem>.bin" beside it, mirroring the
/// frame and colours as GltfModel reads them back (so a round trip gives the same vertices, slots,
/// node names and material factors). Material textures are not written. False with `error` (one
/// line) when a parent index is not earlier in the list, a mesh fails Mesh::Validate, or a file
/// cannot be written.
bool WriteGltf(std::span<const GltfExportNode> nodes, const std::filesystem::path& file, std::string& error);

}  // namespace Engine
