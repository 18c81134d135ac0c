#include <vector>

#include <gtest/gtest.h>

#include "DamageFixture.h"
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

}  // namespace
}  // namespace TorvanTest
