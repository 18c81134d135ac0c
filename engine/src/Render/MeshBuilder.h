#pragma once
// Shared by the mesh generators: a growing vertex/triangle list and the grid shapes built on it.

#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Render/Mesh.h"

namespace Engine {

// Vertices, normals and UVs in step; CommitTo hands them to a mesh as one slot.
struct MeshBuilder {
  std::vector<glm::vec3> Vertices;
  std::vector<glm::vec3> Normals;
  std::vector<glm::vec2> UV;
  std::vector<std::int32_t> Triangles;

  std::int32_t Add(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
    Vertices.push_back(position);
    Normals.push_back(normal);
    UV.push_back(uv);
    return static_cast<std::int32_t>(Vertices.size() - 1);
  }
  void Triangle(std::int32_t a, std::int32_t b, std::int32_t c) { Triangles.insert(Triangles.end(), {a, b, c}); }

  void CommitTo(Mesh& mesh) {
    mesh.Normals = std::move(Normals);
    mesh.UV = std::move(UV);
    mesh.Triangles = std::move(Triangles);
    mesh.SubMeshes.clear();  // runs into the old triangles would mean nothing now
    mesh.SetVertices(std::move(Vertices));
    mesh.RecalculateBounds();
  }
};

// One planar face as an n×n grid at place(s, t), s and t in 0..1. place must turn the
// (s, t) frame so that cross(d/ds, d/dt) points out of the solid; the normal is taken from the
// placed corners, so shaping functions that keep faces planar keep their normals right.
template <class Place>
void AddGridFace(MeshBuilder& out, int n, Place&& place) {
  const glm::vec3 origin = place(0.0f, 0.0f);
  const glm::vec3 normal = glm::normalize(glm::cross(place(1.0f, 0.0f) - origin, place(0.0f, 1.0f) - origin));
  const auto first = static_cast<std::int32_t>(out.Vertices.size());
  const float step = 1.0f / static_cast<float>(n);
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const float s = static_cast<float>(i) * step;
      const float t = static_cast<float>(j) * step;
      out.Add(place(s, t), normal, {s, t});
    }
  }
  const std::int32_t row = n + 1;
  for (std::int32_t j = 0; j < n; ++j) {
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t a = first + j * row + i;
      out.Triangle(a, a + 1, a + row + 1);
      out.Triangle(a, a + row + 1, a + row);
    }
  }
}

// The six faces of the unit cube (corners at ±0.5) mapped through shape(point). Each face's
// (u, v) pair has cross(u, v) equal to its outward normal.
template <class Shape>
void AddShapedBox(MeshBuilder& out, int n, Shape&& shape) {
  struct Face {
    glm::vec3 Normal, U, V;
  };
  static const Face faces[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Face& face : faces) {
    AddGridFace(out, n, [&](float s, float t) {
      return shape(face.Normal * 0.5f + (s - 0.5f) * face.U + (t - 0.5f) * face.V);
    });
  }
}

// A curved sheet of nu×nv cells at place(u, v), u and v in 0..1, wound so that it faces
// `outward` at its middle. Normals are left for Mesh::RecalculateNormals.
template <class Place>
void AddSheet(MeshBuilder& out, int nu, int nv, const glm::vec3& outward, Place&& place) {
  const glm::vec3 facing = glm::cross(place(0.6f, 0.5f) - place(0.4f, 0.5f), place(0.5f, 0.6f) - place(0.5f, 0.4f));
  const bool flip = glm::dot(facing, outward) < 0;
  const auto first = static_cast<std::int32_t>(out.Vertices.size());
  for (int j = 0; j <= nv; ++j) {
    for (int i = 0; i <= nu; ++i) {
      const glm::vec2 uv(static_cast<float>(i) / static_cast<float>(nu), static_cast<float>(j) / static_cast<float>(nv));
      out.Add(place(uv.x, uv.y), outward, uv);
    }
  }
  const std::int32_t row = nu + 1;
  for (std::int32_t j = 0; j < nv; ++j) {
    for (std::int32_t i = 0; i < nu; ++i) {
      const std::int32_t a = first + j * row + i;
      if (flip) {
        out.Triangle(a, a + row + 1, a + 1);
        out.Triangle(a, a + row, a + row + 1);
      } else {
        out.Triangle(a, a + 1, a + row + 1);
        out.Triangle(a, a + row + 1, a + row);
      }
    }
  }
}

}  // namespace Engine
