/*
 * Checks the rotation conventions, the world poses of nested transforms and the rules for changing
 * parents. World poses read from a transform are compared with poses worked out afresh from the
 * local values, which shows up a cached value that was not renewed. Such a test has to read the
 * pose once before the change, or there would be no old value to catch. The changes come from
 * setters, from new parents and from physics steps.
 */
#include <functional>

#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The world pose walked from the locals with no cache: what every cached read must agree with.
struct WalkedPose {
  glm::vec3 Position;
  glm::quat Rotation;
  glm::vec3 Scale;
};

// Starts with the transform's own local values and applies one parent after another up to the
// root. Scales are multiplied per axis, which is what LossyScale is compared with.
WalkedPose Walk(const Transform& t) {
  WalkedPose pose{t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
  for (const Transform* p = t.Parent(); p; p = p->Parent()) {
    // The order is scale, turn, move. A child at (0, 0, 1) under a parent at (10, 0, 0), turned 90
    // degrees about up and scaled by 2, goes to (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
    pose.Position = p->LocalPosition() + p->LocalRotation() * (p->LocalScale() * pose.Position);
    pose.Rotation = p->LocalRotation() * pose.Rotation;
    pose.Scale = p->LocalScale() * pose.Scale;
  }
  return pose;
}

glm::vec3 WalkPoint(const Transform& t, glm::vec3 point) {
  // Begins at the transform itself and not at its parent, because the point is given in the
  // transform's own space.
  for (const Transform* p = &t; p; p = p->Parent()) point = p->LocalPosition() + p->LocalRotation() * (p->LocalScale() * point);
  return point;
}

// Position, rotation, scale and matrix are all read, as any one of them could be stale while the
// others are right.
void ExpectWorldPoseIsCurrent(const Transform& t) {
  const WalkedPose walked = Walk(t);
  ExpectNear(t.Position(), walked.Position);
  EXPECT_LT(Angle(t.Rotation(), walked.Rotation), 1e-2f);
  ExpectNear(t.LossyScale(), walked.Scale);
  // GLM stores matrices by column, so column 3 holds the translation.
  ExpectNear(glm::vec3(t.LocalToWorld()[3]), walked.Position);
  const glm::vec3 point(1, -2, 3);  // off every axis: rotation and scale columns both count
  ExpectNear(glm::vec3(t.LocalToWorld() * glm::vec4(point, 1)), WalkPoint(t, point));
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
    // Compares the rotations and not the angles, since different angle triples can describe the
    // same rotation.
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
  // Without a second argument the world pose is kept and the locals are worked out anew: from (-5,
  // 3, 0) to (12, 0, 0) is (17, -3, 0). The scale of 2 moves into the child's own local scale.
  child.GetTransform().SetParent(&other.GetTransform());
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().Forward(), Right);
  ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});
  ExpectNear(child.GetTransform().LocalPosition(), {17, -3, 0});

  // With false the locals stay as they are, so the child jumps in world space.
  child.GetTransform().SetParent(&parent.GetTransform(), false);
  ExpectNear(child.GetTransform().LocalPosition(), {17, -3, 0});
}

TEST_F(TransformTest, CachedWorldPoseSeesEveryChangeAbove) {
  struct Case {
    const char* Name;
    std::function<void(Transform& top, Transform& middle, Transform& other)> Change;
  };
  const Case cases[] = {
      {"grandparent moves", [](Transform& top, Transform&, Transform&) { top.SetLocalPosition({3, -2, 7}); }},
      {"parent moves in world space", [](Transform&, Transform& middle, Transform&) { middle.SetPosition({0, 4, 0}); }},
      {"parent turns", [](Transform&, Transform& middle, Transform&) { middle.SetLocalRotation(Euler(0, 90, 30)); }},
      {"grandparent turns about itself", [](Transform& top, Transform&, Transform&) { top.Rotate({0, 45, 0}); }},
      {"parent scales", [](Transform&, Transform& middle, Transform&) { middle.SetLocalScale({2, 1, 3}); }},
      {"parent re-parented", [](Transform&, Transform& middle, Transform& other) { middle.SetParent(&other, false); }},
      {"new parent moves after a re-parent",
       [](Transform&, Transform& middle, Transform& other) {
         // Keeps the middle's world pose, so only the move that follows can shift the leaf. It
         // catches a leaf that still listens to its former ancestors.
         middle.SetParent(&other);
         other.SetLocalPosition({0, 5, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case builds a new set of objects, so no change carries over into the next case.
    Transform& top = GetScene().CreateObject("Top").GetTransform();
    top.SetLocalPosition({1, 0, 0});
    top.SetLocalRotation(Euler(0, 30, 0));
    Transform& middle = GetScene().CreateObject("Middle", &top).GetTransform();
    middle.SetLocalPosition({0, 0, 2});
    middle.SetLocalRotation(Euler(10, 0, 0));
    // An uneven scale above a turned child skews the matrix, so the off-axis point check covers
    // more than position, rotation and scale do on their own.
    middle.SetLocalScale({1, 2, 1});
    Transform& leaf = GetScene().CreateObject("Leaf", &middle).GetTransform();
    leaf.SetLocalPosition({1, 1, 1});
    Transform& other = GetScene().CreateObject("Other").GetTransform();
    other.SetLocalPosition({-4, 0, 0});
    other.SetLocalRotation(Euler(0, -60, 0));
    ExpectWorldPoseIsCurrent(leaf);  // fills the cache before the change
    c.Change(top, middle, other);
    ExpectWorldPoseIsCurrent(leaf);
  }
}

TEST_F(TransformTest, CachedChildFollowsItsBodyThroughPhysicsSteps) {
  auto& car = GetScene().CreateObject("Body");
  car.GetTransform().SetPosition({0, 10, 0});
  car.AddComponent<Rigidbody>();
  car.AddComponent<BoxCollider>();
  auto& part = GetScene().CreateObject("Part", &car.GetTransform());
  part.GetTransform().SetLocalPosition({0, 1, 2});
  RunFrames(1);
  car.GetComponent<Rigidbody>()->SetAngularVelocity({0, 2, 0});
  // This read also fills the part's cache before the steps. The part itself is never touched
  // afterwards; only the falling, spinning body above it moves.
  const glm::vec3 before = part.GetTransform().Position();
  RunFrames(10);
  EXPECT_LT(part.GetTransform().Position().y, before.y - 0.1f);
  ExpectWorldPoseIsCurrent(part.GetTransform());
}

TEST_F(TransformTest, RefusesCycles) {
  auto& a = GetScene().CreateObject("A");
  auto& b = GetScene().CreateObject("B", &a.GetTransform());
  // B is already below A, so this would close a loop, and the walks up to the root would never
  // end. The call logs one error and leaves A without a parent.
  a.GetTransform().SetParent(&b.GetTransform());
  EXPECT_EQ(a.GetTransform().Parent(), nullptr);
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

}  // namespace
