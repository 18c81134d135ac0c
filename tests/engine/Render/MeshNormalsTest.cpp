#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshGenerators.h"

using namespace Engine;

namespace {

struct Dent {
  const char* Name;
  glm::vec3 Centre;  // m, in the mesh's space
  float Radius;      // m
  glm::vec3 Push;    // m, at the centre, fading to nothing at the radius
};

// Moves the vertices within the dent and lists them.
std::vector<std::int32_t> Apply(Mesh& mesh, const Dent& dent) {
  std::vector<std::int32_t> moved;
  for (std::size_t i = 0; i < mesh.Vertices.size(); ++i) {
    const float d = glm::length(mesh.Vertices[i] - dent.Centre);
    if (d >= dent.Radius) continue;
    mesh.Vertices[i] += dent.Push * (1 - d / dent.Radius);
    moved.push_back(static_cast<std::int32_t>(i));
  }
  return moved;
}

void ExpectSameNormals(const Mesh& actual, const Mesh& expected, const char* step) {
  ASSERT_EQ(actual.Normals.size(), expected.Normals.size());
  for (std::size_t i = 0; i < actual.Normals.size(); ++i) {
    // Bit for bit: the few-vertex recompute must not drift from the full one over many dents.
    ASSERT_EQ(actual.Normals[i], expected.Normals[i]) << step << ", vertex " << i;
  }
}

TEST(MeshNormalsTest, NormalsOfTheMovedVerticesEqualAFullRecomputeDentAfterDent) {
  const Dent dents[] = {
      {"front corner", {0.9f, 0.3f, 2.0f}, 0.6f, {-0.1f, -0.05f, -0.2f}},
      {"side, deep", {0.9f, 0.4f, 0.0f}, 1.2f, {-0.4f, 0.02f, 0.0f}},
      {"roof edge, outwards", {0.0f, 1.3f, -0.5f}, 0.5f, {0.0f, 0.15f, 0.1f}},
      {"the same spot again", {0.9f, 0.3f, 2.0f}, 0.6f, {-0.1f, -0.05f, -0.2f}},
      {"misses the body", {10, 10, 10}, 0.5f, {1, 0, 0}},
  };
  Mesh incremental;
  MakeCarBody(incremental, 4.2f, 1.8f, 1.4f, 24);
  incremental.RecalculateNormals();  // the generator's own normals may differ in the last bit
  Mesh full;
  full.CopyFrom(incremental);
  VertexTriangles around;
  around.Build(incremental);
  for (const Dent& dent : dents) {
    const std::vector<std::int32_t> moved = Apply(incremental, dent);
    Apply(full, dent);
    incremental.RecalculateNormals(moved, around);
    full.RecalculateNormals();
    ExpectSameNormals(incremental, full, dent.Name);
  }
}

TEST(MeshNormalsTest, AnAdjacencyOfAnotherMeshFallsBackToTheFullRecompute) {
  Mesh small;
  MakeBox(small, glm::vec3(1), 2);
  VertexTriangles around;
  around.Build(small);
  Mesh mesh;
  MakeBox(mesh, glm::vec3(1), 6);
  mesh.RecalculateNormals();
  Mesh full;
  full.CopyFrom(mesh);
  const std::vector<std::int32_t> moved = Apply(mesh, {"corner", {0.5f, 0.5f, 0.5f}, 0.4f, {-0.1f, 0, 0}});
  Apply(full, {"corner", {0.5f, 0.5f, 0.5f}, 0.4f, {-0.1f, 0, 0}});
  mesh.RecalculateNormals(moved, around);
  full.RecalculateNormals();
  ExpectSameNormals(mesh, full, "other mesh's adjacency");
}

}  // namespace
