/*
 * Checks two driver templates straight from the repository's content. The fixture restarts the
 * runtime on that content and Root() looks up a template's top object. The one test walks the
 * bodies below the ragdoll's root, adding up mass and counting those without a joint, then makes
 * sure the seated driver holds neither bodies nor colliders.
 */
#include <string>

#include <gtest/gtest.h>

#include "Engine/Data/Asset.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

namespace {

/// The driver templates of the repository's content.
class DriverTemplatesTest : public TorvanTest::SceneTest {
 protected:
  DriverTemplatesTest() {
    RestartOnRepositoryContent();
  }
  // Gives null when the template doesn't load, so a test has to assert on the result before using
  // it.
  const Engine::SceneObject* Root(const std::string& name) {
    const auto* tpl = RuntimeRef().Assets().Load<Engine::Template>(name);
    return tpl ? tpl->Root() : nullptr;
  }
};

TEST_F(DriverTemplatesTest, TheRagdollIsAnInactiveManOfJointedBodiesAndTheSeatedDriverHasNone) {
  const Engine::SceneObject* ragdoll = Root("templates/driver/ragdoll");
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_FALSE(ragdoll->ActiveSelf()) << "inactive until the crash";
  float mass = 0;
  int unjointed = 0;
  const auto bodies = ragdoll->GetComponentsInChildren<Engine::Rigidbody>(true);
  for (const Engine::Rigidbody* body : bodies) {
    mass += body->Mass;
    const Engine::SceneObject& part = body->GetSceneObject();
    EXPECT_NE(part.GetComponent<Engine::Collider>(), nullptr) << part.Name;
    const auto* joint = part.GetComponent<Engine::ConfigurableJoint>();
    if (!joint) {
      // Eleven bodies joined into one tree need ten joints, so exactly one body is left without;
      // the joint checks don't apply to it.
      ++unjointed;
      continue;
    }
    EXPECT_NE(joint->ConnectedBody.Get(), nullptr) << part.Name;
    for (const Engine::JointMotion motion : {joint->AngularXMotion, joint->AngularYMotion, joint->AngularZMotion}) {
      EXPECT_EQ(motion, Engine::JointMotion::Limited) << part.Name;
    }
  }
  EXPECT_EQ(bodies.size(), 11u) << "head, torso, pelvis, two upper and lower arms and legs";
  EXPECT_EQ(unjointed, 1) << "only the pelvis hangs from nothing";
  // Any total from 74 to 76 passes, so single masses may shift as long as the sum holds.
  EXPECT_NEAR(mass, 75.0f, 1.0f);

  const Engine::SceneObject* seated = Root("templates/driver/seated");
  ASSERT_NE(seated, nullptr);
  EXPECT_TRUE(seated->GetComponentsInChildren<Engine::Rigidbody>(true).empty());
  EXPECT_TRUE(seated->GetComponentsInChildren<Engine::Collider>(true).empty());
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

}  // namespace
