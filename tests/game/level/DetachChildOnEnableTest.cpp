/*
 * Checks that enabling the component moves a child to the top level without shifting it in the
 * world, that it needs its parent field set, and that a child detached during loading still gets
 * its own start and updates. The first tests build a car and driver in code and set the fields
 * while the car is inactive where the enabling matters; the last loads a small scene from written
 * content.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "level/DetachChildOnEnable.h"

namespace {

using TorvanTest::Probe;

// The car is both moved and turned, so the driver's world position differs from its local one. A
// detach that kept the local values would visibly move it.
class DetachChildOnEnableTest : public TorvanTest::SceneTest {
 protected:
  DetachChildOnEnableTest()
      : _Car(GetScene().CreateObject("Car")), _Driver(GetScene().CreateObject("Driver", &_Car.GetTransform())) {
    _Car.GetTransform().SetPosition({4, 0, 0});
    _Car.GetTransform().SetRotation(Engine::Euler(0, 90, 0));
    _Driver.GetTransform().SetLocalPosition({0, 1, 2});
  }
  // Must stay declared before _Driver: members are initialised in this order, and the driver is
  // created below the car's transform.
  Engine::SceneObject& _Car;
  Engine::SceneObject& _Driver;
};

TEST_F(DetachChildOnEnableTest, WithBothSetTheChildBecomesTopLevelWhereItStood) {
  const glm::vec3 world = _Driver.GetTransform().Position();
  _Car.SetActive(false);
  auto* detach = _Car.AddComponent<Torvan::DetachChildOnEnable>();
  detach->parentObject = &_Car;
  detach->childObject = &_Driver;
  _Car.SetActive(true);
  EXPECT_TRUE(_Driver.ActiveInHierarchy());
  EXPECT_EQ(_Driver.GetTransform().Parent(), nullptr);
  EXPECT_NEAR(glm::length(_Driver.GetTransform().Position() - world), 0, 1e-5f);
  // Enabled again later, it changes nothing more.
  _Driver.GetTransform().SetPosition({9, 9, 9});
  // The driver was moved first, so a second detach that put it back in its old place would show.
  detach->SetEnabled(false);
  detach->SetEnabled(true);
  EXPECT_EQ(_Driver.GetTransform().Parent(), nullptr);
  EXPECT_EQ(_Driver.GetTransform().Position(), glm::vec3(9, 9, 9));
}

TEST_F(DetachChildOnEnableTest, WithoutAParentObjectNothingHappens) {
  _Car.AddComponent<Torvan::DetachChildOnEnable>()->childObject = &_Driver;
  // parentObject stays null, and a child alone is not enough to detach.
  EXPECT_EQ(_Driver.GetTransform().Parent(), &_Car.GetTransform());
}

TEST_F(DetachChildOnEnableTest, AChildDetachedWhileItsLevelLoadsStillRuns) {
  WriteContent("scenes", R"({"scenes": ["level"]})");
  // The component sits on the car, so it takes the ragdoll away while the loaded objects are still
  // being started. A walk over the car's children could then miss it.
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"name": "Car", "components": [
         {"type": "DetachChildOnEnable", "parentObject": "/Car", "childObject": "/Car/Ragdoll"}],
       "children": [{"name": "Ragdoll", "components": [{"type": "Probe", "Label": "ragdoll"}]}]}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  EXPECT_TRUE(_Log.Errors().empty());
  Engine::SceneObject* ragdoll = GetScene().Find("Ragdoll");
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_EQ(ragdoll->GetTransform().Parent(), nullptr);
  // Creation belongs to loading, but an update needs a frame.
  RunFrames(1);
  const auto& journal = Probe::Journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(), "ragdoll:create"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "ragdoll:update"), journal.end());
}

}  // namespace
