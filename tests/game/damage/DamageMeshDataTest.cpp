#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "DamageFixture.h"
#include "Engine/Core/Noise.h"
#include "damage/DamageMeshData.h"

namespace TorvanTest {
namespace {

class DamageMeshDataTest : public DamageTest {};

// Write-back copies and renormalises only what pushes reached; over a run of pushes and write-backs
// the mesh must still read exactly as a full copy and a full recompute would leave it.
TEST_F(DamageMeshDataTest, WriteBackLeavesTheMeshAsAFullCopyAndRecomputeWould) {
  struct Push {
    glm::vec3 Point;
    float Radius;
    glm::vec3 Offset;
    bool WriteBack;  // else the next push joins this one's write-back
  };
  const Push pushes[] = {
      {{0.5f, 0.2f, 2.0f}, 0.8f, {0, 0, -0.2f}, true},
      {{-0.9f, 0.0f, 1.0f}, 0.5f, {0.3f, 0, 0}, false},  // two contacts, one write-back
      {{-0.7f, 0.3f, 1.2f}, 0.6f, {0.1f, -0.1f, 0}, true},
      {{0.5f, 0.2f, 2.0f}, 1.5f, {0, 0.05f, -0.1f}, true},  // over the first dent again
  };
  Engine::Mesh& mesh = AddBoxMesh({1.8f, 1.4f, 4}, 20);
  mesh.RecalculateNormals();
  const Engine::Curve falloff = Engine::Curve::Linear(0, 1, 1, 0);
  Torvan::DamageMeshData record;
  record.Mesh = &mesh;
  record.Verts = mesh.Vertices;
  Engine::Mesh full;
  for (const Push& push : pushes) {
    record.Push({push.Point, push.Offset, push.Radius * push.Radius, &falloff, true, 10});
    if (!push.WriteBack) continue;
    record.WriteBack(true);
    ASSERT_EQ(mesh.Vertices, record.Verts);
    full.CopyFrom(mesh);
    full.RecalculateNormals();
    ASSERT_EQ(mesh.Normals, full.Normals);
  }
}

// A push looks only at runs of vertices whose box it reaches; it must move exactly the vertices,
// by exactly the amounts, that a plain test of every vertex would, also once earlier dents have
// carried vertices out of where their run's box first was and with a vertex that is not finite.
TEST_F(DamageMeshDataTest, PushMovesExactlyWhatATestOfEveryVertexWould) {
  struct Dent {
    glm::vec3 Point;
    float Radius;
    glm::vec3 Offset;
    bool UseNoise;
  };
  const Dent dents[] = {
      {{0.5f, 0.2f, 2.0f}, 0.8f, {0, 0, -1.5f}, true},  // deep: drags vertices far inwards
      {{0.5f, 0.2f, 0.6f}, 0.5f, {0.2f, 0, 0}, true},  // where those vertices went, not where they were
      {{-0.9f, -0.7f, -2.0f}, 0.3f, {0.1f, 0.1f, 0.1f}, false},  // a corner
      {{0.0f, 0.0f, 0.0f}, 0.01f, {1, 1, 1}, true},  // inside, reaching nothing
      {{0.9f, 0.0f, 0.0f}, 3.0f, {-0.01f, 0, 0}, true},  // most of the body
  };
  Engine::Curve falloff;
  falloff.Keys = {{0, 1, 0, -1}, {0.25f, 0.8f, -1, -2}, {0.6f, 0.3f, -1, 0}, {1, 0, 0, 0}};
  Engine::Mesh& mesh = AddBoxMesh({1.8f, 1.4f, 4}, 20);
  Torvan::DamageMeshData record;
  record.Mesh = &mesh;
  record.Verts = mesh.Vertices;
  record.Verts[77].x = std::numeric_limits<float>::quiet_NaN();
  record.Prepare();
  std::vector<glm::vec3> expected = record.Verts;
  for (const Dent& dent : dents) {
    const float r2 = dent.Radius * dent.Radius;
    for (glm::vec3& v : expected) {
      const glm::vec3 d = v - dent.Point;
      const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
      if (!(d2 < r2)) continue;
      const float noise = dent.UseNoise ? Engine::PerlinNoise(10 * v.x, 10 * v.y) + 0.5f : 1.0f;
      v += dent.Offset * (falloff.Evaluate(d2 * (1.0f / r2)) * noise);
    }
    record.Push({dent.Point, dent.Offset, r2, &falloff, dent.UseNoise, 10});
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (i == 77) continue;  // NaN never compares equal
      ASSERT_EQ(record.Verts[i], expected[i]) << "vertex " << i;
    }
  }
}

}  // namespace
}  // namespace TorvanTest
