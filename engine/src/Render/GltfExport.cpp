/*
 * Writes a list of nodes with their meshes and materials as a glTF text file with a .bin buffer
 * beside it. WriteGltf walks the nodes in order, mirrors each transform and hands meshes to
 * GltfWriter, which appends vertex and index bytes to a single buffer and describes them through
 * buffer views and accessors. The writer's methods return the index of what they added or found,
 * which is how glTF parts refer to one another. Nothing is written to disk until the last node has
 * been accepted.
 */
#include "Engine/Render/GltfExport.h"

#include <cstring>
#include <exception>
#include <map>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include "GltfFrame.h"

namespace Engine {

namespace {

/// Gathers the one buffer and the meshes and materials, each written once however often used.
class GltfWriter {
 public:
  tinygltf::Model Out;

  GltfWriter() {
    Out.asset.version = "2.0";
    Out.asset.generator = "Torvan";
    Out.buffers.emplace_back();
  }

  // Vertex data is written once and shared by the mesh's primitives; each submesh adds only its
  // own indices and material.
  int MeshIndex(const Mesh& mesh, const std::vector<const Material*>& materials) {
    if (const auto it = _Meshes.find(&mesh); it != _Meshes.end()) return it->second;
    tinygltf::Mesh out;
    // Keeps what follows the last separator: "car#body/door" becomes "door". With no separator,
    // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    out.name = mesh.Name.substr(mesh.Name.find_last_of("/#") + 1);
    std::vector<glm::vec3> positions, normals;
    for (const glm::vec3& v : mesh.Vertices) positions.push_back(Gltf::Mirror(v));
    for (const glm::vec3& n : mesh.Normals) normals.push_back(Gltf::Mirror(n));
    // Only positions ask for bounds, because glTF requires minimum and maximum on POSITION.
    const int position = AddFloats(positions, TINYGLTF_TYPE_VEC3, true);
    // An attribute whose length differs from the positions is left out (-1), since glTF needs
    // equal counts within a primitive.
    const int normal = normals.size() == positions.size() ? AddFloats(normals, TINYGLTF_TYPE_VEC3, false) : -1;
    const int uv = mesh.UV.size() == positions.size() ? AddFloats(mesh.UV, TINYGLTF_TYPE_VEC2, false) : -1;
    for (int slot = 0; slot < mesh.SubMeshCount(); ++slot) {
      const SubMesh run = mesh.SubMeshAt(slot);
      std::vector<std::uint32_t> indices;
      // A run with FirstTriangle 2 and TriangleCount 1 covers triangle 2, whose corners 6, 7, 8
      // are read in the order 6, 8, 7.
      for (std::int32_t t = run.FirstTriangle; t < run.FirstTriangle + run.TriangleCount; ++t) {
        // Rewound with the mirror, so the triangles face out in glTF's frame too.
        for (const int corner : {0, 2, 1}) indices.push_back(static_cast<std::uint32_t>(mesh.Triangles[static_cast<std::size_t>(t * 3 + corner)]));
      }
      tinygltf::Primitive primitive;
      primitive.mode = TINYGLTF_MODE_TRIANGLES;
      primitive.attributes["POSITION"] = position;
      if (normal >= 0) primitive.attributes["NORMAL"] = normal;
      if (uv >= 0) primitive.attributes["TEXCOORD_0"] = uv;
      primitive.indices = AddIndices(indices);
      const auto slotIndex = static_cast<std::size_t>(slot);
      // -1 is tinygltf's mark for no material, used when the list is shorter than the slots or
      // holds null there.
      primitive.material = slotIndex < materials.size() && materials[slotIndex] ? MaterialIndex(*materials[slotIndex]) : -1;
      out.primitives.push_back(std::move(primitive));
    }
    Out.meshes.push_back(std::move(out));
    return _Meshes[&mesh] = static_cast<int>(Out.meshes.size() - 1);
  }

 private:
  int MaterialIndex(const Material& material) {
    if (const auto it = _Materials.find(&material); it != _Materials.end()) return it->second;
    tinygltf::Material out;
    out.name = material.Name.substr(material.Name.find_last_of("/:") + 1);
    auto& pbr = out.pbrMetallicRoughness;
    pbr.baseColorFactor = {Gltf::SrgbToLinear(material.Color.r), Gltf::SrgbToLinear(material.Color.g),
                           Gltf::SrgbToLinear(material.Color.b), material.Color.a};
    pbr.metallicFactor = material.Metallic;
    pbr.roughnessFactor = 1.0 - static_cast<double>(material.Smoothness);
    out.emissiveFactor = {Gltf::SrgbToLinear(material.Emission.r), Gltf::SrgbToLinear(material.Emission.g),
                          Gltf::SrgbToLinear(material.Emission.b)};
    out.alphaMode = material.Blend == BlendMode::Opaque ? "OPAQUE" : "BLEND";
    Out.materials.push_back(std::move(out));
    return _Materials[&material] = static_cast<int>(Out.materials.size() - 1);
  }

  // The offset has to be read before the resize. The callers pass data made of 4-byte components,
  // so each view starts on a multiple of 4, as glTF's alignment rule needs.
  int AddView(const void* data, std::size_t bytes, int target) {
    std::vector<unsigned char>& buffer = Out.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    buffer.resize(buffer.size() + bytes);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (bytes > 0) std::memcpy(buffer.data() + view.byteOffset, data, bytes);
    Out.bufferViews.push_back(view);
    return static_cast<int>(Out.bufferViews.size() - 1);
  }

  template <class Vec>
  int AddFloats(const std::vector<Vec>& values, int type, bool bounds) {
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(values.data(), values.size() * sizeof(Vec), TINYGLTF_TARGET_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = type;
    accessor.count = values.size();
    if (bounds && !values.empty()) {
      Vec lo = values[0], hi = values[0];
      for (const Vec& v : values) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      accessor.minValues.assign(glm::value_ptr(lo), glm::value_ptr(lo) + Vec::length());
      accessor.maxValues.assign(glm::value_ptr(hi), glm::value_ptr(hi) + Vec::length());
    }
    Out.accessors.push_back(std::move(accessor));
    return static_cast<int>(Out.accessors.size() - 1);
  }

  int AddIndices(const std::vector<std::uint32_t>& indices) {
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(indices.data(), indices.size() * sizeof(std::uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    accessor.type = TINYGLTF_TYPE_SCALAR;
    accessor.count = indices.size();
    Out.accessors.push_back(std::move(accessor));
    return static_cast<int>(Out.accessors.size() - 1);
  }

  // Keyed by address, so meshes and materials must stay alive and in place while the writer is
  // used.
  std::map<const Mesh*, int> _Meshes;
  std::map<const Material*, int> _Materials;
};

}  // namespace

bool WriteGltf(std::span<const GltfExportNode> nodes, const std::filesystem::path& file, std::string& error) {
  GltfWriter writer;
  tinygltf::Scene scene;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const GltfExportNode& in = nodes[i];
    // A parent must already be in the list, because its children are extended below; this also
    // rules out cycles. Node 2 may name 0 or 1, and a negative parent makes a root.
    if (in.Parent >= static_cast<int>(i)) {
      error = fmt::format("node \"{}\" names a parent that does not come before it", in.Name);
      return false;
    }
    if (in.Mesh && !in.Mesh->Validate(in.Name.c_str())) {
      error = fmt::format("node \"{}\" has a broken mesh", in.Name);
      return false;
    }
    tinygltf::Node node;
    node.name = in.Name;
    const glm::mat4 local = Gltf::Mirror(in.Local);
    node.matrix.assign(glm::value_ptr(local), glm::value_ptr(local) + 16);
    // glTF takes a node without a matrix as identity, so the 16 numbers can be dropped.
    if (local == glm::mat4(1)) node.matrix.clear();
    if (in.Mesh) node.mesh = writer.MeshIndex(*in.Mesh, in.Materials);
    writer.Out.nodes.push_back(std::move(node));
    if (in.Parent < 0) {
      scene.nodes.push_back(static_cast<int>(i));
    } else {
      writer.Out.nodes[static_cast<std::size_t>(in.Parent)].children.push_back(static_cast<int>(i));
    }
  }
  writer.Out.scenes.push_back(std::move(scene));
  writer.Out.defaultScene = 0;
  // The name is relative to the glTF file: "out/car.gltf" refers to "car.bin" in the same folder.
  writer.Out.buffers[0].uri = file.stem().string() + ".bin";
  tinygltf::TinyGLTF gltf;
  bool written = false;
  try {
    // The flags leave images and buffers unembedded, pretty-print the JSON and choose text over
    // binary output.
    written = gltf.WriteGltfSceneToFile(&writer.Out, file.string(), false, false, true, false);
  } catch (const std::exception&) {
    written = false;
  }
  if (!written) error = fmt::format("cannot write \"{}\"", file.generic_string());
  return written;
}

}  // namespace Engine
