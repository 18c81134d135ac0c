#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;
using TorvanTest::Probe;

namespace {

class InstantiateTest : public TorvanTest::SceneTest {};

TEST_F(InstantiateTest, ReferencesInsideTheTreeAreRemappedAndOutsideKept) {
  auto& outside = GetScene().CreateObject("Outside");
  auto* outsideProbe = outside.AddComponent<Probe>();
  auto& root = GetScene().CreateObject("Car");
  auto& wheel = GetScene().CreateObject("Wheel", &root.GetTransform());
  auto* rootProbe = root.AddComponent<Probe>();
  auto* wheelProbe = wheel.AddComponent<Probe>();
  rootProbe->Label = "body";
  rootProbe->Speed = 7;
  rootProbe->RunTimeCounter = 42;
  rootProbe->Other = wheelProbe;
  rootProbe->Targets = {&root, &outside, nullptr};
  wheelProbe->Other = outsideProbe;
  wheelProbe->SetEnabled(false);

  SceneObject* clone = GetScene().Instantiate(root, glm::vec3(5, 0, 0), Euler(0, 90, 0));
  ASSERT_NE(clone, nullptr);
  auto* cloneProbe = clone->GetComponent<Probe>();
  auto* cloneWheel = clone->GetTransform().Find("Wheel")->GetSceneObject().GetComponent<Probe>();
  EXPECT_EQ(cloneProbe->Label, "body");
  EXPECT_EQ(cloneProbe->Speed, 7);
  EXPECT_EQ(cloneProbe->RunTimeCounter, 0);  // run-time state starts fresh
  EXPECT_EQ(cloneProbe->Other.Get(), cloneWheel);
  ASSERT_EQ(cloneProbe->Targets.size(), 3u);
  EXPECT_EQ(cloneProbe->Targets[0].Get(), clone);
  EXPECT_EQ(cloneProbe->Targets[1].Get(), &outside);
  EXPECT_FALSE(cloneProbe->Targets[2]);
  EXPECT_EQ(cloneWheel->Other.Get(), outsideProbe);
  EXPECT_FALSE(cloneWheel->Enabled());
  EXPECT_NEAR(clone->GetTransform().Position().x, 5, 1e-5);
  // The original is untouched.
  EXPECT_EQ(rootProbe->Other.Get(), wheelProbe);
}

TEST_F(InstantiateTest, TemplatesAreClonedWithOverridesAndNeverRun) {
  WriteContent("templates/crate", R"({"type": "Template", "root": {
      "name": "Crate", "components": [{"type": "Probe", "Label": "crate", "Other": "/Crate/Lid"}],
      "children": [{"name": "Lid", "components": [{"type": "Probe", "Label": "lid"}]}]}})");
  WriteContent("scenes", R"({"scenes": ["level"]})");
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"template": "templates/crate", "name": "Left", "position": [-2, 0, 0],
       "override": [{"type": "Probe", "Speed": 3}]},
      {"template": "templates/crate", "name": "Right", "position": [2, 0, 0]},
      {"name": "Holder", "components": [{"type": "Probe", "Label": "holder", "Other": "templates/crate"}]}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();

  auto* left = GetScene().Find("Left")->GetComponent<Probe>();
  auto* right = GetScene().Find("Right")->GetComponent<Probe>();
  EXPECT_EQ(left->Speed, 3);
  EXPECT_EQ(right->Speed, 1);
  EXPECT_EQ(left->Other.Get(), GetScene().Find("Left/Lid")->GetComponent<Probe>());
  EXPECT_NE(left->Other.Get(), right->Other.Get());
  // A reference to a template points at the template's own tree, which never runs.
  auto* holder = GetScene().Find("Holder")->GetComponent<Probe>();
  ASSERT_TRUE(holder->Other);
  EXPECT_TRUE(holder->Other->GetSceneObject().IsTemplate());
  RunFrames(1);
  EXPECT_EQ(std::count(Probe::Journal().begin(), Probe::Journal().end(), "crate:create"), 2);

  // Spawning from the template in code gives a third, independent copy.
  Probe* spawned = GetScene().Instantiate(*holder->Other.Get(), glm::vec3(0, 0, 9), glm::quat(1, 0, 0, 0));
  ASSERT_NE(spawned, nullptr);
  EXPECT_FALSE(spawned->GetSceneObject().IsTemplate());
  EXPECT_EQ(spawned->Other->Label, "lid");
}

}  // namespace

namespace {

// A scene file of tens of thousands of objects was taken whole, however slow and large the run
// became; past the limit the rest is now left out with one line, and the file can raise it.
TEST_F(InstantiateTest, PastTheObjectLimitEntriesAndClonesAreNotMadeWithOneLine) {
  std::string objects;
  for (int i = 0; i < 8; ++i) objects += std::string(i ? ", " : "") + R"({"name": "Crate", "children": [{"name": "Lid"}]})";
  WriteContent("scenes", R"({"scenes": ["small", "raised", "bad"]})");
  WriteContent("small", R"({"type": "Scene", "limits": {"MaxObjects": 5}, "objects": [)" + objects + "]}");
  WriteContent("raised", R"({"type": "Scene", "limits": {"MaxObjects": 100}, "objects": [)" + objects + "]}");
  WriteContent("bad", R"({"type": "Scene", "limits": {"MaxObjects": 0, "MaxPlanets": 3}, "objects": []})");
  Restart();

  ASSERT_TRUE(RuntimeRef().LoadScene("small"));
  EXPECT_EQ(GetScene().ObjectCount(), 6u) << "three crates of two objects; the third passes the limit by its lid";
  EXPECT_EQ(GetScene().Instantiate(*GetScene().Find("Crate")), nullptr);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("scene limit MaxObjects 5 reached: further objects from data are not created. "
                                  "A scene file raises it: \"limits\": {\"MaxObjects\": 10}"),
            std::string::npos)
      << _Log.Errors()[0];

  _Log.Clear();
  ASSERT_TRUE(RuntimeRef().LoadScene("raised"));
  EXPECT_EQ(GetScene().ObjectCount(), 16u);
  EXPECT_NE(GetScene().Instantiate(*GetScene().Find("Crate")), nullptr);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();

  ASSERT_TRUE(RuntimeRef().LoadScene("bad"));
  ASSERT_EQ(_Log.Errors().size(), 2u);
  EXPECT_TRUE(_Log.HasError("/limits: MaxPlanets: unknown field")) << _Log.Errors()[0];
  EXPECT_TRUE(_Log.HasError("/limits: MaxObjects 0 must be at least 1; using 10000")) << _Log.Errors()[1];
  EXPECT_EQ(GetScene().Limits.MaxObjects, SceneLimits{}.MaxObjects);
}

}  // namespace
