#pragma once
// The per-face arithmetic both the full and the partial normal recompute run in their inner
// loops; inline so neither pays a call per face.

#include <glm/geometric.hpp>

#include "Engine/Render/Mesh.h"

namespace Engine {

inline glm::vec3 Mesh::FaceNormal(std::size_t firstIndex) const {
  const auto a = static_cast<std::size_t>(Triangles[firstIndex]);
  const auto b = static_cast<std::size_t>(Triangles[firstIndex + 1]);
  const auto c = static_cast<std::size_t>(Triangles[firstIndex + 2]);
  // Clockwise seen from the front in this frame (x right, y up, z forward).
  return glm::cross(Vertices[b] - Vertices[a], Vertices[c] - Vertices[a]);
}

inline glm::vec3 Mesh::UnitNormal(const glm::vec3& sum) {
  const float len = glm::length(sum);
  return len > 1e-12f ? sum / len : glm::vec3(0, 1, 0);
}

}  // namespace Engine
