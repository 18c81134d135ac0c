/*
 * Checks that a component passes its centre of mass to the rigidbody on the same object in the
 * first frame, and that without a body it logs an error and removes itself.
 */
#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "vehicles/SetCOMRB.h"

namespace {

using SetCOMRBTest = TorvanTest::SceneTest;

TEST_F(SetCOMRBTest, TheBodysCentreOfMassIsSetOnTheFirstFrame) {
  Engine::SceneObject& crate = GetScene().CreateObject("Crate");
  crate.AddComponent<Engine::BoxCollider>();
  auto* body = crate.AddComponent<Engine::Rigidbody>();
  crate.AddComponent<Torvan::SetCOMRB>()->ComPos = {0, -0.4f, 0.2f};
  RunFrames(1);
  EXPECT_EQ(body->CenterOfMass(), glm::vec3(0, -0.4f, 0.2f));
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(SetCOMRBTest, WithoutABodyItLogsAndRemovesOnlyItself) {
  Engine::SceneObject& crate = GetScene().CreateObject("Crate");
  crate.AddComponent<Torvan::SetCOMRB>();
  // A second frame is run so that the check holds even if the removal takes effect only at a
  // frame's end.
  RunFrames(2);
  EXPECT_EQ(_Log.ErrorCountContaining("[Crate.SetCOMRB] Without Rigidbody"), 1u);
  EXPECT_EQ(crate.GetComponent<Torvan::SetCOMRB>(), nullptr);
  EXPECT_NE(GetScene().Find("Crate"), nullptr);
}

}  // namespace
