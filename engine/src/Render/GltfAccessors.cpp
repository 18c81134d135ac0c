/*
 * Copies glTF accessor data out of a parsed model into plain vectors, refusing with a one-line
 * error what does not fit. Each reader first calls Locate, which follows accessor, buffer view and
 * buffer and turns them into a base pointer, stride and count, and only then touches the bytes.
 * Float data must also be finite, and indices must stay below the caller's vertex count. On
 * failure the output vector may already be resized and partly filled, so use it only after true.
 */
#include "GltfAccessors.h"

#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <tiny_gltf.h>

#include "Engine/Render/GltfModel.h"

namespace Engine::Gltf {

namespace {

/// Where an accessor's elements lie: `Count` elements of `ElementBytes`, `Stride` apart from `Base`.
struct ElementRun {
  const unsigned char* Base = nullptr;
  std::size_t Stride = 0;
  std::size_t Count = 0;
};

// Zero marks a component type this reader does not handle; Locate then refuses the accessor
// because its element size is zero.
std::size_t ComponentBytes(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// The checks run from the accessor down, since each index has to be proved before it is used to
// reach the next level. `run` is written only on success.
bool Locate(const tinygltf::Model& model, int index, int type, std::size_t components, ElementRun& run,
            std::string& error) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
    error = fmt::format("accessor {} does not exist", index);
    return false;
  }
  const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(index)];
  if (accessor.sparse.isSparse) {
    error = fmt::format("accessor {} is sparse, which is not supported", index);
    return false;
  }
  if (accessor.type != type) {
    error = fmt::format("accessor {} has the wrong type for its use", index);
    return false;
  }
  const std::size_t element = ComponentBytes(accessor.componentType) * components;
  if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size()) {
    error = fmt::format("accessor {} has no buffer view", index);
    return false;
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
    error = fmt::format("buffer view {} has no buffer", accessor.bufferView);
    return false;
  }
  const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
  // A byteStride of zero means tightly packed. A VEC3 of floats is 12 bytes, so three packed
  // elements need 12 * 2 + 12 = 36 bytes; interleaved at stride 32 they need 32 * 2 + 12 = 76, as
  // no padding is needed after the last one. In the test below each subtraction follows the
  // comparison that keeps the unsigned difference from wrapping.
  const std::size_t stride = view.byteStride != 0 ? view.byteStride : element;
  // The largest count any mesh may use keeps the products below far from overflowing.
  const bool fits = element > 0 && stride >= element && accessor.count <= GltfLimits::MaxVertices * 3 &&
                    view.byteOffset <= data.size() && view.byteLength <= data.size() - view.byteOffset &&
                    (accessor.count == 0 || (accessor.byteOffset <= view.byteLength &&
                                             stride * (accessor.count - 1) + element <= view.byteLength - accessor.byteOffset));
  if (!fits) {
    error = fmt::format("accessor {} reaches past the end of its buffer", index);
    return false;
  }
  run.Base = data.data() + view.byteOffset + accessor.byteOffset;
  run.Stride = stride;
  run.Count = accessor.count;
  return true;
}

// Indexes the accessor list unchecked, so call it only after Locate has accepted the same index.
bool IsFloat(const tinygltf::Model& model, int index, std::string& error) {
  if (model.accessors[static_cast<std::size_t>(index)].componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) return true;
  error = fmt::format("accessor {} is not float, which is not supported for vertex data", index);
  return false;
}

template <class Vec, std::size_t N>
bool ReadFloats(const tinygltf::Model& model, int index, int type, std::vector<Vec>& out, std::string& error) {
  ElementRun run;
  if (!Locate(model, index, type, N, run, error) || !IsFloat(model, index, error)) return false;
  out.resize(run.Count);
  for (std::size_t i = 0; i < run.Count; ++i) {
    float values[N];
    // Copied with memcpy because the file's offsets and strides need not leave the floats aligned
    // for a direct read.
    std::memcpy(values, run.Base + i * run.Stride, sizeof(values));
    for (std::size_t c = 0; c < N; ++c) {
      if (!std::isfinite(values[c])) {
        error = fmt::format("accessor {} holds a non-finite number", index);
        return false;
      }
      out[i][static_cast<typename Vec::length_type>(c)] = values[c];
    }
  }
  return true;
}

}  // namespace

bool ReadVec3(const tinygltf::Model& model, int accessor, std::vector<glm::vec3>& out, std::string& error) {
  return ReadFloats<glm::vec3, 3>(model, accessor, TINYGLTF_TYPE_VEC3, out, error);
}

bool ReadVec2(const tinygltf::Model& model, int accessor, std::vector<glm::vec2>& out, std::string& error) {
  return ReadFloats<glm::vec2, 2>(model, accessor, TINYGLTF_TYPE_VEC2, out, error);
}

bool ReadIndices(const tinygltf::Model& model, int accessor, std::size_t vertexCount, std::vector<std::uint32_t>& out,
                 std::string& error) {
  ElementRun run;
  if (!Locate(model, accessor, TINYGLTF_TYPE_SCALAR, 1, run, error)) return false;
  const int componentType = model.accessors[static_cast<std::size_t>(accessor)].componentType;
  out.resize(run.Count);
  for (std::size_t i = 0; i < run.Count; ++i) {
    const unsigned char* at = run.Base + i * run.Stride;
    std::uint32_t value = 0;
    if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
      value = *at;
    } else if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
      std::uint16_t shortValue = 0;
      std::memcpy(&shortValue, at, sizeof(shortValue));
      value = shortValue;
    } else if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
      std::memcpy(&value, at, sizeof(value));
    } else {
      error = fmt::format("accessor {} is not of unsigned indices", accessor);
      return false;
    }
    // With a vertexCount of 4, index 3 passes and index 4 fails.
    if (value >= vertexCount) {
      error = fmt::format("accessor {} has index {} past its {} vertices", accessor, value, vertexCount);
      return false;
    }
    out[i] = value;
  }
  return true;
}

}  // namespace Engine::Gltf
