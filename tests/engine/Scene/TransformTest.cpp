#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class TransformTest : public TorvanTest::SceneTest {};

TEST_F(TransformTest, FrameConventions) {
  // Turning forward +90 degrees about up gives right; pitching +90 about right points forward down.
  ExpectNear(Euler(0, 90, 0) * Forward, Right);
  ExpectNear(Euler(90, 0, 0) * Forward, -Up);
  ExpectNear(glm::cross(Right, Up), Forward);
  EXPECT_NEAR(SignedAngle(Forward, Right, Up), 90, 1e-3);
}

TEST_F(TransformTest, EulerRoundTrips) {
  const glm::vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {45, 0, 0}, {0, 0, 359}};
  for (const glm::vec3& c : cases) {
    const glm::quat q = Euler(c);
    EXPECT_LT(Angle(Euler(ToEuler(q)), q), 1e-2f) << c.x << "," << c.y << "," << c.z;
  }
}

TEST_F(TransformTest, WorldPoseFollowsParentsAndReparentingKeepsIt) {
  auto& parent = GetScene().CreateObject("Parent");
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  parent.GetTransform().SetLocalRotation(Euler(0, 90, 0));
  parent.GetTransform().SetLocalScale({2, 2, 2});
  auto& child = GetScene().CreateObject("Child", &parent.GetTransform());
  child.GetTransform().SetLocalPosition({0, 0, 1});
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().Forward(), Right);
  ExpectNear(child.GetTransform().InverseTransformPoint({12, 0, 0}), {0, 0, 0});

  auto& other = GetScene().CreateObject("Other");
  other.GetTransform().SetLocalPosition({-5, 3, 0});
  child.GetTransform().SetParent(&other.GetTransform());
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().Forward(), Right);
  ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});
  ExpectNear(child.GetTransform().LocalPosition(), {17, -3, 0});

  child.GetTransform().SetParent(&parent.GetTransform(), false);
  ExpectNear(child.GetTransform().LocalPosition(), {17, -3, 0});
}

TEST_F(TransformTest, RefusesCycles) {
  auto& a = GetScene().CreateObject("A");
  auto& b = GetScene().CreateObject("B", &a.GetTransform());
  a.GetTransform().SetParent(&b.GetTransform());
  EXPECT_EQ(a.GetTransform().Parent(), nullptr);
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

}  // namespace
