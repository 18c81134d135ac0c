// Configurable joints: the live linear limit, the aligned rest pose, and a break heard by both ends.

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class BreakCounter : public Component {
 public:
  int Breaks = 0;
  void OnJointBreak(float) override { ++Breaks; }
};

class JointTest : public TorvanTest::SceneTest {
 protected:
  /// A 0.5 m box body; kinematic ones hold still.
  SceneObject& Body(const char* name, const glm::vec3& position, float mass, bool kinematic = false) {
    SceneObject& object = GetScene().CreateObject(name);
    object.GetTransform().SetPosition(position);
    object.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
    auto* body = object.AddComponent<Rigidbody>();
    body->SetMass(mass);
    body->IsKinematic = kinematic;
    return object;
  }

  /// A joint on `weight` to `anchor` whose connected anchor is the anchor body's origin.
  ConfigurableJoint& Join(SceneObject& weight, SceneObject& anchor) {
    auto* joint = weight.AddComponent<ConfigurableJoint>();
    joint->ConnectedBody.Reset(anchor.GetComponent<Rigidbody>());
    joint->AutoConfigureConnectedAnchor = false;
    return *joint;
  }
};

TEST_F(JointTest, TheLinearLimitMovesLiveAndKeepsTheRestPose) {
  SceneObject& anchor = Body("Anchor", {0, 10, 0}, 1, true);
  // The weight starts 1.4 m below the anchor, inside the 1.5 m limit, so it drops a further 0.1 m
  // before the joint holds it.
  SceneObject& weight = Body("Weight", {0, 8.6f, 0}, 50);
  weight.GetTransform().SetRotation(Euler(0, 25, 0));
  ConfigurableJoint& joint = Join(weight, anchor);
  joint.Axis = {1, 0, 0};  // the joint's y is up: the weight hangs along its limited axis
  joint.YMotion = JointMotion::Limited;
  joint.LinearLimit.Limit = 1.5f;
  RunSeconds(1);
  EXPECT_NEAR(10 - weight.GetTransform().Position().y, 1.5f, 0.05f) << "hangs at the limit";
  for (const float limit : {0.7f, 0.0f}) {
    // Drawn in a little each step, as a coupling pulls its hitch in.
    const float from = joint.LinearLimit.Limit;
    // The starting value was read before this loop because SetLinearLimit overwrites the limit.
    // The first pass goes from 1.5 to 0.7 in moves of 16 mm, the second from 0.7 to 0 in moves of
    // 14 mm.
    for (int step = 1; step <= 50; ++step) {
      joint.SetLinearLimit(from + (limit - from) * static_cast<float>(step) / 50);
      RunFrames(1);
    }
    RunSeconds(0.5f);
    EXPECT_NEAR(10 - weight.GetTransform().Position().y, limit, 0.05f) << "pulled up to " << limit;
    // The 25 degree yaw was set before the joint was added, so it belongs to the rest pose.
    // Drawing the limit in must not turn the weight towards the unrotated anchor.
    EXPECT_NEAR(ToEuler(weight.GetTransform().Rotation()).y, 25, 1) << "the rest pose is the one it was built in";
  }
  joint.SetLinearLimit(-3);
  EXPECT_EQ(joint.LinearLimit.Limit, 0) << "a negative limit reads as 0";
}

TEST_F(JointTest, ARestAlignedJointTurnsTheBodyAsTheConnectedOneIs) {
  const struct {
    bool Aligned;
    float Yaw;  // degrees the weight ends at
  } cases[] = {{false, 30}, {true, 0}};
  for (const auto& c : cases) {
    SceneObject& anchor = Body("Anchor", {0, 10, 0}, 1, true);
    SceneObject& weight = Body("Weight", {0, 10, -2}, 20);
    weight.GetComponent<Rigidbody>()->UseGravity = false;
    weight.GetTransform().SetRotation(Euler(0, 30, 0));
    ConfigurableJoint& joint = Join(weight, anchor);
    joint.ConnectedAnchor = {0, 0, -1};
    // Both anchors meet at world (0, 10, -1). The connected one is a plain offset from the
    // unrotated anchor body, while this one goes through the inverse transform because the weight
    // is already turned by 30 degrees.
    joint.Anchor = weight.GetTransform().InverseTransformPoint({0, 10, -1});
    // With the linear axes free the joint does not hold the position, which leaves the rotation as
    // the thing under test.
    joint.XMotion = joint.YMotion = joint.ZMotion = JointMotion::Free;
    joint.RestAligned = c.Aligned;
    RunSeconds(2);
    float yaw = ToEuler(weight.GetTransform().Rotation()).y;
    // Folds a reading such as 359 to -1, so that a turn slightly past zero still counts as close
    // to 0.
    if (yaw > 180) yaw -= 360;
    EXPECT_NEAR(yaw, c.Yaw, 2) << (c.Aligned ? "aligned" : "as built");
    GetScene().Destroy(anchor);
    GetScene().Destroy(weight);
    RunFrames(1);
  }
}

TEST_F(JointTest, ABreakIsReportedToBothEnds) {
  SceneObject& anchor = Body("Anchor", {0, 10, 0}, 1, true);
  SceneObject& weight = Body("Weight", {0, 9, 0}, 100);
  ConfigurableJoint& joint = Join(weight, anchor);
  // One metre below the anchor body is y = 9, the weight's own origin, so the joint starts
  // unstretched and carries the weight's pull alone.
  joint.ConnectedAnchor = {0, -1, 0};
  joint.BreakForce = 500;  // the weight pulls about 981 N
  auto* weightReports = weight.AddComponent<BreakCounter>();
  auto* anchorReports = anchor.AddComponent<BreakCounter>();
  RunSeconds(0.5f);
  EXPECT_EQ(weightReports->Breaks, 1);
  EXPECT_EQ(anchorReports->Breaks, 1);
  // The broken joint has left the weight by now, so the `joint` reference must not be used after
  // the run.
  EXPECT_EQ(weight.GetComponent<ConfigurableJoint>(), nullptr);
}

}  // namespace
