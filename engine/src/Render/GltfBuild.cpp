/*
 * Converts a parsed glTF document into the engine's own objects, in the mirrored frame that
 * Gltf::Mirror gives. Build runs its stages in dependency order: materials point at finished
 * textures, nodes check their mesh numbers against finished meshes, and the model-space copies
 * need both nodes and meshes. Textures, materials and meshes keep the document's order, so a glTF
 * index works on those lists directly, while nodes are renumbered as the tree is walked. The first
 * Fail stops the build.
 */
#include "GltfBuild.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <tiny_gltf.h>

#include "GltfAccessors.h"
#include "GltfFrame.h"

namespace Engine {

namespace {

// Only the three colour channels go from linear to sRGB; alpha is passed through as given.
// Channels missing from a short factor stay 1, so an empty factor gives white.
glm::vec4 ToColor(const std::vector<double>& factor, float alpha) {
  glm::vec4 color{1, 1, 1, alpha};
  for (std::size_t c = 0; c < 3 && c < factor.size(); ++c) {
    color[static_cast<glm::length_t>(c)] = Gltf::LinearToSrgb(static_cast<float>(factor[c]));
  }
  return color;
}

bool AllFinite(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(m[c][r])) return false;
    }
  }
  return true;
}

/// The node's transform in glTF's own frame: its matrix, or translation · rotation · scale.
glm::mat4 NodeMatrix(const tinygltf::Node& node) {
  // glTF stores matrices column by column as glm does, so the 16 numbers copy straight across.
  // When a matrix is present, the separate translation, rotation and scale are ignored.
  if (node.matrix.size() == 16) {
    glm::mat4 m;
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
    return m;
  }
  glm::mat4 m{1};
  if (node.translation.size() == 3) {
    m = glm::translate(m, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
  }
  if (node.rotation.size() == 4) {
    // glTF writes a quaternion as x, y, z, w, while this constructor takes w first. It is
    // normalised below so that a slightly inexact rotation adds no scale of its own.
    const glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
    m = m * glm::mat4_cast(glm::normalize(q));
  }
  if (node.scale.size() == 3) m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
  return m;
}

}  // namespace

bool GltfBuilder::Fail(std::string message) {
  if (Error.empty()) Error = std::move(message);
  return false;
}

bool GltfBuilder::Build() {
  if (!CheckExtensions() || !BuildTextures() || !BuildMaterials() || !BuildMeshes() || !BuildNodes()) return false;
  BuildModelSpaceMeshes();
  return true;
}

// Only extensions the file marks as required stop the load; those merely listed as used are not
// looked at.
bool GltfBuilder::CheckExtensions() {
  if (In.extensionsRequired.empty()) return true;
  return Fail(fmt::format("needs the extension \"{}\", which is not supported", In.extensionsRequired.front()));
}

bool GltfBuilder::BuildTextures() {
  for (std::size_t i = 0; i < In.textures.size(); ++i) {
    const tinygltf::Texture& in = In.textures[i];
    if (in.source < 0 || static_cast<std::size_t>(in.source) >= In.images.size()) {
      return Fail(fmt::format("texture {} has no image", i));
    }
    const tinygltf::Image& image = In.images[static_cast<std::size_t>(in.source)];
    auto texture = std::make_unique<Texture>();
    texture->Name = fmt::format("{}#texture:{}", Out.Name, i);
    // The image loader hands over RGBA bytes only; anything else never reaches here.
    if (image.component != 4 || image.bits != 8 || !texture->SetPixels(image.image, image.width, image.height)) {
      return Fail(fmt::format("image {} could not be used", in.source));
    }
    if (in.sampler >= 0 && static_cast<std::size_t>(in.sampler) < In.samplers.size()) {
      texture->Repeat = In.samplers[static_cast<std::size_t>(in.sampler)].wrapS == TINYGLTF_TEXTURE_WRAP_REPEAT;
    } else {
      texture->Repeat = true;  // glTF's default wrap
    }
    // One texture is added per glTF texture or the build stops, so BuildMaterials can use glTF
    // texture numbers as indices here.
    Out._Textures.push_back(std::move(texture));
  }
  return true;
}

bool GltfBuilder::BuildMaterials() {
  for (std::size_t i = 0; i < In.materials.size(); ++i) {
    const tinygltf::Material& in = In.materials[i];
    const tinygltf::PbrMetallicRoughness& pbr = in.pbrMetallicRoughness;
    auto material = std::make_unique<Material>();
    material->Name = fmt::format("{}#material:{}", Out.Name, in.name);
    const float alpha = pbr.baseColorFactor.size() == 4 ? static_cast<float>(pbr.baseColorFactor[3]) : 1.0f;
    material->Color = ToColor(pbr.baseColorFactor, alpha);
    material->Emission = in.emissiveFactor.size() == 3 ? ToColor(in.emissiveFactor, 1) : glm::vec4{0, 0, 0, 1};
    material->Metallic = static_cast<float>(pbr.metallicFactor);
    material->Smoothness = 1.0f - static_cast<float>(pbr.roughnessFactor);
    material->Blend = in.alphaMode == "BLEND" ? BlendMode::Alpha : BlendMode::Opaque;
    if (const int texture = pbr.baseColorTexture.index; texture >= 0) {
      if (static_cast<std::size_t>(texture) >= Out._Textures.size()) {
        return Fail(fmt::format("material {} names texture {}, which does not exist", i, texture));
      }
      // A plain pointer is enough: the texture is owned through a unique_ptr, so it stays put when
      // the list grows.
      material->Texture = Out._Textures[static_cast<std::size_t>(texture)].get();
    }
    material->OnLoaded();  // factors out of range are clamped with a line naming the material
    Out._Materials.push_back(std::move(material));
    Out._MaterialNames.push_back(in.name);
  }
  return true;
}

bool GltfBuilder::BuildMeshes() {
  for (std::size_t m = 0; m < In.meshes.size(); ++m) {
    auto mesh = std::make_unique<Mesh>();
    MeshVertices shared;
    const auto& primitives = In.meshes[m].primitives;
    for (std::size_t p = 0; p < primitives.size(); ++p) {
      if (!AddPrimitive(m, p, primitives[p], *mesh, shared)) return false;
    }
    // Both steps wait until the last primitive is in. One primitive without normals makes the
    // whole mesh recalculate, and vertices added after the last textured primitive still need zero
    // coordinates to keep UV as long as Vertices.
    if (shared.MissingNormals) mesh->RecalculateNormals();
    if (shared.HasUV) mesh->UV.resize(mesh->Vertices.size(), glm::vec2{0});
    mesh->MarkChanged();
    Out._Meshes.push_back(std::move(mesh));
  }
  return true;
}

// `shared` carries over from one primitive of the mesh to the next: a primitive naming the same
// three accessors reuses the vertex run already appended and adds only its triangles.
bool GltfBuilder::AddPrimitive(std::size_t meshIndex, std::size_t primitiveIndex, const tinygltf::Primitive& primitive,
                               Mesh& mesh, MeshVertices& shared) {
  const std::string where = fmt::format("mesh {} primitive {}", meshIndex, primitiveIndex);
  if (primitive.mode != TINYGLTF_MODE_TRIANGLES) return Fail(where + ": only triangles are supported");
  const auto attribute = [&](const char* name) {
    const auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
  };
  const std::array<int, 3> sources{attribute("POSITION"), attribute("NORMAL"), attribute("TEXCOORD_0")};
  if (sources[0] < 0) return Fail(where + ": has no POSITION");
  std::string error;
  // Primitives of one mesh often share their vertices and differ only in indices and material.
  auto found = shared.First.find(sources);
  if (found == shared.First.end()) {
    const auto first = static_cast<std::int32_t>(mesh.Vertices.size());
    if (!AppendVertices(sources, mesh, shared, error)) return Fail(where + ": " + error);
    found = shared.First.emplace(sources, std::make_pair(first, static_cast<std::int32_t>(mesh.Vertices.size()) - first)).first;
  }
  const auto [first, count] = found->second;
  std::vector<std::uint32_t> indices;
  if (primitive.indices >= 0) {
    // Indices are checked against this primitive's own run, not the whole mesh, so none can reach
    // a neighbour's vertices.
    if (!Gltf::ReadIndices(In, primitive.indices, static_cast<std::size_t>(count), indices, error)) return Fail(where + ": " + error);
  } else {
    for (std::int32_t i = 0; i < count; ++i) indices.push_back(static_cast<std::uint32_t>(i));
  }
  if (indices.size() % 3 != 0) return Fail(where + ": its indices are not whole triangles");
  // Mirroring turns the winding inside out; swapping two corners turns it back.
  std::vector<std::int32_t> triangles;
  triangles.reserve(indices.size());
  // With first = 4 the indices 0, 1, 2 become 4, 6, 5. The check for whole triangles above keeps i
  // + 2 in range.
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    for (const std::size_t corner : {i, i + 2, i + 1}) triangles.push_back(first + static_cast<std::int32_t>(indices[corner]));
  }
  mesh.AddSubMesh(triangles);  // the renderer drawing the slot lists its material itself
  return true;
}

// Everything is read and compared before the mesh is touched, so a failure adds no vertices.
// Vertices and Normals grow together, one entry each per position.
bool GltfBuilder::AppendVertices(const std::array<int, 3>& sources, Mesh& mesh, MeshVertices& shared, std::string& error) {
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uv;
  if (!Gltf::ReadVec3(In, sources[0], positions, error)) return false;
  if (mesh.Vertices.size() + positions.size() > GltfLimits::MaxVertices) {
    error = "too many vertices";
    return false;
  }
  if ((sources[1] >= 0 && !Gltf::ReadVec3(In, sources[1], normals, error)) ||
      (sources[2] >= 0 && !Gltf::ReadVec2(In, sources[2], uv, error))) {
    return false;
  }
  if ((sources[1] >= 0 && normals.size() != positions.size()) || (sources[2] >= 0 && uv.size() != positions.size())) {
    error = "its attributes differ in count";
    return false;
  }
  shared.MissingNormals = shared.MissingNormals || normals.empty();
  shared.HasUV = shared.HasUV || !uv.empty();
  // UV stays empty until a primitive brings some; the earlier vertices then get zeros. After 4
  // vertices without UV, a run of 3 with UV first pads to 4 and ends at 7.
  if (!uv.empty()) mesh.UV.resize(mesh.Vertices.size(), glm::vec2{0});
  for (std::size_t i = 0; i < positions.size(); ++i) {
    mesh.Vertices.push_back(Gltf::Mirror(positions[i]));
    // The up vector is a placeholder that keeps Normals in step with Vertices; MissingNormals
    // makes BuildMeshes recalculate afterwards.
    mesh.Normals.push_back(normals.empty() ? glm::vec3{0, 1, 0} : Gltf::Mirror(normals[i]));
    if (!uv.empty()) mesh.UV.push_back(uv[i]);
  }
  return true;
}

bool GltfBuilder::BuildNodes() {
  if (In.nodes.size() > GltfLimits::MaxNodes) return Fail("too many nodes");
  std::vector<int> roots;
  if (!In.scenes.empty()) {
    const int scene = In.defaultScene >= 0 ? In.defaultScene : 0;
    if (static_cast<std::size_t>(scene) >= In.scenes.size()) return Fail(fmt::format("scene {} does not exist", scene));
    roots = In.scenes[static_cast<std::size_t>(scene)].nodes;
  } else {
    // Without scenes every node that is nobody's child is a root.
    std::vector<bool> isChild(In.nodes.size(), false);
    for (const tinygltf::Node& node : In.nodes) {
      for (const int child : node.children) {
        if (child >= 0 && static_cast<std::size_t>(child) < isChild.size()) isChild[static_cast<std::size_t>(child)] = true;
      }
    }
    for (std::size_t i = 0; i < isChild.size(); ++i) {
      if (!isChild[i]) roots.push_back(static_cast<int>(i));
    }
  }
  std::vector<bool> seen(In.nodes.size(), false);
  for (const int root : roots) {
    if (!AddNode(root, -1, seen)) return false;
  }
  // Each node with a mesh gets its own model-space copy later, so a mesh of 1000 vertices used by
  // 3 nodes counts 3000. The sum is checked before those copies are made.
  std::size_t placed = 0;
  for (const GltfNode& node : Out._Nodes) {
    if (node.Mesh >= 0) placed += Out._Meshes[static_cast<std::size_t>(node.Mesh)]->Vertices.size();
  }
  if (placed > GltfLimits::MaxPlacedVertices) return Fail(fmt::format("its nodes place {} vertices, too many", placed));
  return true;
}

// Goes depth first, so a parent is placed before its children and its ModelMatrix is ready when
// they multiply by it. `index` is the glTF number, while `parent` is a position in Out._Nodes, or
// -1 for a root; the two numberings can differ.
bool GltfBuilder::AddNode(int index, int parent, std::vector<bool>& seen) {
  if (index < 0 || static_cast<std::size_t>(index) >= In.nodes.size()) return Fail(fmt::format("node {} does not exist", index));
  if (seen[static_cast<std::size_t>(index)]) return Fail(fmt::format("node {} is reached twice (a cycle or a shared child)", index));
  // Marked before the descent, which is what ends the recursion on a cycle.
  seen[static_cast<std::size_t>(index)] = true;
  const tinygltf::Node& in = In.nodes[static_cast<std::size_t>(index)];
  GltfNode node;
  node.Name = in.name;
  node.Parent = parent;
  node.Local = Gltf::Mirror(NodeMatrix(in));
  if (!AllFinite(node.Local)) return Fail(fmt::format("node {} has a non-finite transform", index));
  if (in.mesh >= 0 && static_cast<std::size_t>(in.mesh) >= Out._Meshes.size()) {
    return Fail(fmt::format("node {} names mesh {}, which does not exist", index, in.mesh));
  }
  node.Mesh = in.mesh;
  if (parent < 0) {
    node.ModelMatrix = node.Local;
    node.Path = in.name;
  } else {
    // This reference must not be used after the push_back below, which can move the list's nodes.
    const GltfNode& up = Out._Nodes[static_cast<std::size_t>(parent)];
    node.ModelMatrix = up.ModelMatrix * node.Local;
    // One unnamed node empties its own path and those of the nodes below it, so a non-empty path
    // has a name at each step, as in "body/door".
    node.Path = up.Path.empty() || in.name.empty() ? std::string() : up.Path + "/" + in.name;
  }
  const int self = static_cast<int>(Out._Nodes.size());
  Out._Nodes.push_back(std::move(node));
  for (const int child : in.children) {
    if (!AddNode(child, self, seen)) return false;
  }
  return true;
}

// Applies each node's ModelMatrix to a copy of its mesh, leaving the geometry of the shared local
// mesh as it was. The list runs parallel to Out._Nodes, with a null entry for a node without a
// mesh.
void GltfBuilder::BuildModelSpaceMeshes() {
  for (const GltfNode& node : Out._Nodes) {
    if (node.Mesh < 0) {
      Out._ModelSpaceMeshes.emplace_back();
      continue;
    }
    Mesh& local = *Out._Meshes[static_cast<std::size_t>(node.Mesh)];
    if (local.Name.empty()) local.Name = fmt::format("{}#{}@local", Out.Name, node.Path);
    auto mesh = std::make_unique<Mesh>();
    mesh->CopyFrom(local);
    mesh->Name = fmt::format("{}#{}", Out.Name, node.Path);
    const glm::mat3 linear(node.ModelMatrix);
    const float determinant = glm::determinant(linear);
    for (glm::vec3& v : mesh->Vertices) v = glm::vec3(node.ModelMatrix * glm::vec4(v, 1));
    // A determinant near zero, from a flattened axis or a tiny scale, leaves no usable inverse;
    // those normals are recalculated below, after the winding swap, so they see the final triangle
    // order.
    if (std::abs(determinant) > 1e-12f) {
      // The inverse transpose keeps normals perpendicular under uneven scale: at scale (2, 1, 1) a
      // normal along (1, 1, 0) turns towards (0.5, 1, 0), not (2, 1, 0).
      const glm::mat3 normalMatrix = glm::inverseTranspose(linear);
      for (glm::vec3& n : mesh->Normals) n = glm::normalize(normalMatrix * n);
    }
    if (determinant < 0) {
      // A mirrored node turns its triangles inside out.
      for (std::size_t i = 0; i + 2 < mesh->Triangles.size(); i += 3) std::swap(mesh->Triangles[i + 1], mesh->Triangles[i + 2]);
    }
    if (std::abs(determinant) <= 1e-12f) mesh->RecalculateNormals();
    mesh->MarkChanged();
    Out._ModelSpaceMeshes.push_back(std::move(mesh));
  }
}

}  // namespace Engine
