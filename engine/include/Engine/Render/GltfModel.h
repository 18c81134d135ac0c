#pragma once
// Car bodies and props made in a modelling tool: a glTF 2.0 file read into meshes, materials,
// textures and its node tree, whose parts data files name like any other asset.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "Engine/Data/Asset.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Texture.h"

namespace Engine {

struct GltfLimits {
  static constexpr std::size_t MaxFileBytes = 256u << 20;  ///< per .gltf, .bin or image file
  static constexpr std::size_t MaxVertices = 4u << 20;     ///< per mesh, all primitives together
  static constexpr std::size_t MaxNodes = 65536;
  /// Vertices of all nodes' meshes together: each node holds its own copy in model space, so
  /// many nodes sharing one big mesh are refused before they fill memory.
  static constexpr std::size_t MaxPlacedVertices = 16u << 20;
};

/// One node of a model's tree, converted to this engine's frame (x right, y up, z forward).
struct GltfNode {
  std::string Name;  ///< as the file names it; may be empty
  /// Names from the scene's root down to this node joined by '/' ("DoorFL/Window"): the key of its
  /// mesh. Empty for an unnamed node and everything below it, which data files cannot name; of
  /// nodes sharing a path, the first in tree order is the one named.
  std::string Path;
  int Parent = -1;            ///< index into GltfModel::Nodes(), -1 for a root of the scene
  glm::mat4 Local{1};         ///< node space to the parent's space
  glm::mat4 ModelMatrix{1};   ///< node space to model space (the scene's root)
  int Mesh = -1;              ///< index into GltfModel::Meshes(), -1 when the node has none
};

/// Reads a file a .gltf refers to ("car.bin", relative to the .gltf's folder, as written in it)
/// into `bytes`; false with `why` when it may not or cannot be read.
using GltfFileReader = std::function<bool(const std::string& name, std::vector<unsigned char>& bytes, std::string& why)>;

/// "GltfModel": a glTF 2.0 text file (.gltf with its .bin and images beside it) loaded once into
/// engine assets. glTF's frame is right-handed with -x to the model's right; this engine's x points
/// right, so every position, normal and node transform is mirrored in x and triangles are rewound,
/// and a model made facing +z in a modelling tool faces forward here.
///
/// Parts are named after the model's asset name and a '#':
///  - "models/car#DoorFL"         the mesh of node path "DoorFL" in model space (its node's and
///                                every ancestor's transforms applied), so every part of a car
///                                sits in car space as the generated parts do;
///  - "models/car#WheelFL@local"  the same node's mesh in the node's own space (wheels, whose
///                                objects the template places itself);
///  - "models/car#material:Paint" the material named "Paint".
/// Each glTF primitive of a mesh is one sub-mesh (slot), in the file's order; a renderer lists
/// the materials for those slots itself.
///
/// Materials: baseColorFactor (linear) becomes Color (sRGB-encoded), emissiveFactor Emission,
/// metallicFactor Metallic, 1 - roughnessFactor Smoothness, alphaMode BLEND Alpha (OPAQUE and
/// MASK stay Opaque) and baseColorTexture the Texture (RGBA, at most TextureLimits::MaxFileSize).
///
/// A file that is missing, outside the content root, malformed (bad JSON, an accessor past its
/// buffer, an index past its vertices, a node cycle, non-finite numbers) or uses what this reader
/// does not support (a required extension, points or lines, sparse or non-float vertex data) is
/// one error line naming the asset, and the model is empty: it has no parts.
class GltfModel final : public Asset {
 public:
  /// Path of the .gltf file below the content root ("models/hatchback.gltf").
  std::string File;

  void Reflect(FieldVisitor& visitor) override;
  /// Reads File through the running engine's content folder (see the class comment for errors).
  void OnLoaded() override;
  /// The part after the '#' of a name (see the class comment); nullptr when there is none.
  Asset* FindPart(std::string_view key) override;

  /// Replaces the model with the glTF text `text`, reading the files it refers to through
  /// `reader`. False with `error` (one line) on any problem; the model is then empty.
  bool Import(std::string_view text, const GltfFileReader& reader, std::string& error);
  /// Empties the model: parts named earlier read absent.
  void Clear();

  const std::vector<GltfNode>& Nodes() const { return _Nodes; }
  /// The node at `path`, or nullptr.
  const GltfNode* FindNode(std::string_view path) const;
  /// The file's meshes in its order, each in its own space (what "@local" names).
  const std::vector<std::unique_ptr<Mesh>>& Meshes() const { return _Meshes; }
  const std::vector<std::unique_ptr<Material>>& Materials() const { return _Materials; }
  const std::vector<std::unique_ptr<Texture>>& Textures() const { return _Textures; }

 private:
  friend struct GltfBuilder;
  std::vector<GltfNode> _Nodes;
  std::vector<std::unique_ptr<Mesh>> _Meshes;
  std::vector<std::unique_ptr<Material>> _Materials;
  std::vector<std::string> _MaterialNames;  // as the file names them, by material
  std::vector<std::unique_ptr<Texture>> _Textures;
  std::vector<std::unique_ptr<Mesh>> _ModelSpaceMeshes;  // per node, null for nodes without a mesh
};

}  // namespace Engine
