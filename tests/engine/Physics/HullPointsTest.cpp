#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshGenerators.h"
#include "Physics/HullPoints.h"

using namespace Engine;

namespace {

struct Dent {
  btVector3 Centre;  // m
  float Radius;      // m
  btVector3 Push;    // m, at the centre, fading to nothing at the radius
};

std::vector<btVector3> DentedBody(const std::vector<Dent>& dents) {
  Mesh mesh;
  MakeBox(mesh, {1.8f, 1.4f, 4.2f}, 40);  // flat grids: wide ties along the face normals
  std::vector<btVector3> points;
  for (const glm::vec3& v : mesh.Vertices) points.emplace_back(v.x, v.y, v.z);
  for (const Dent& dent : dents) {
    for (btVector3& p : points) {
      const float d = (p - dent.Centre).length();
      if (d < dent.Radius) p += dent.Push * (1 - d / dent.Radius);
    }
  }
  return points;
}

// The block search must find the very point a plain scan finds, ties on flat faces included, or
// hulls of the same mesh would differ with the search.
TEST(HullPointsTest, TheBlockSearchFindsWhatAPlainScanFindsOnDentedBodies) {
  const std::vector<std::vector<Dent>> bodies = {
      {},
      {{{0.9f, 0.0f, 2.1f}, 0.8f, {-0.1f, 0, -0.3f}}},
      {{{0.0f, 0.7f, 0.0f}, 1.5f, {0, -0.2f, 0}}, {{-0.9f, -0.7f, -2.1f}, 0.6f, {0.2f, 0.2f, 0.2f}}},
      {{{0.0f, 0.0f, 2.1f}, 3.0f, {0, 0, 0.5f}}},  // bulges outwards
  };
  std::mt19937 random(5);
  std::uniform_real_distribution<float> axis(-1, 1);
  std::vector<btVector3> directions;
  for (int x = -1; x <= 1; ++x) {
    for (int y = -1; y <= 1; ++y) {
      for (int z = -1; z <= 1; ++z) {
        if (x != 0 || y != 0 || z != 0) directions.emplace_back(x, y, z);
      }
    }
  }
  for (int i = 0; i < 64; ++i) directions.emplace_back(axis(random), axis(random), axis(random));
  for (std::size_t b = 0; b < bodies.size(); ++b) {
    const std::vector<btVector3> points = DentedBody(bodies[b]);
    const PointBlocks blocks(points);
    for (const btVector3& direction : directions) {
      btScalar expectedReach = 0;
      btScalar reach = 0;
      const long expected = direction.maxDot(points.data(), static_cast<long>(points.size()), expectedReach);
      ASSERT_EQ(blocks.Farthest(direction, reach), expected)
          << "body " << b << ", direction " << direction.x() << " " << direction.y() << " " << direction.z();
      ASSERT_EQ(reach, expectedReach);
    }
  }
}

TEST(HullPointsTest, NoPointsHaveNoFarthest) {
  const std::vector<btVector3> none;
  btScalar reach = 0;
  EXPECT_EQ(PointBlocks(none).Farthest(btVector3(1, 0, 0), reach), -1);
}

}  // namespace
