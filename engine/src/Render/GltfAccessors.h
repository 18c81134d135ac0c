#pragma once
// Bounds-checked reads of glTF accessors: a file may claim any offset, stride or count, so every
// element is checked to lie inside its buffer before it is read.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tinygltf {
class Model;
}

namespace Engine::Gltf {

/// Accessor `accessor` of `model` as float vectors of three components (VEC3, FLOAT). False with
/// `error` when the index is out of range, the accessor is sparse, of another type, leaves its
/// buffer or holds a non-finite number.
bool ReadVec3(const tinygltf::Model& model, int accessor, std::vector<glm::vec3>& out, std::string& error);
/// The same for VEC2 FLOAT (texture coordinates).
bool ReadVec2(const tinygltf::Model& model, int accessor, std::vector<glm::vec2>& out, std::string& error);
/// Accessor `accessor` as vertex indices (SCALAR of unsigned byte, short or int); each below
/// `vertexCount`, else false with `error`.
bool ReadIndices(const tinygltf::Model& model, int accessor, std::size_t vertexCount, std::vector<std::uint32_t>& out,
                 std::string& error);

}  // namespace Engine::Gltf
