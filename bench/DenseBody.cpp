/*
 * Builds a box mesh from six separate vertex grids, each appended by the same helper, and computes
 * the normals once all six are in.
 */
#include "DenseBody.h"

#include <cstdint>

namespace TorvanBench {

namespace {

// One face of the box: a grid from `origin` spanning `u` and `v`, wound outwards.
void AddFace(Engine::Mesh& mesh, int cells, const glm::vec3& origin, const glm::vec3& u, const glm::vec3& v) {
  // Indices count from the vertices already in the mesh, so faces can be appended one after
  // another.
  const auto first = static_cast<std::int32_t>(mesh.Vertices.size());
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      mesh.Vertices.push_back(origin + u * (static_cast<float>(i) / cells) + v * (static_cast<float>(j) / cells));
    }
  }
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      // A row holds cells + 1 vertices, so c lies one row beyond a. With cells = 2, first = 9, i =
      // j = 1: a = 13, b = 14, c = 16, d = 17.
      const std::int32_t a = first + j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      mesh.Triangles.insert(mesh.Triangles.end(), {a, c, b, b, c, d});
    }
  }
}

}  // namespace

std::unique_ptr<Engine::Mesh> MakeDenseBox(int cells, const glm::vec3& size) {
  auto mesh = std::make_unique<Engine::Mesh>();
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 x{size.x, 0, 0}, y{0, size.y, 0}, z{0, 0, size.z};
  AddFace(*mesh, cells, {-h.x, -h.y, h.z}, x, y);    // front
  AddFace(*mesh, cells, {h.x, -h.y, -h.z}, -x, y);   // rear
  AddFace(*mesh, cells, {h.x, -h.y, -h.z}, z, y);    // right
  AddFace(*mesh, cells, {-h.x, -h.y, h.z}, -z, y);   // left
  AddFace(*mesh, cells, {-h.x, h.y, -h.z}, x, z);    // roof
  AddFace(*mesh, cells, {-h.x, -h.y, h.z}, x, -z);   // floor
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace TorvanBench
