/*
 * Checks how the game finds the ground below a wheel: by object, through a cached lookup, or as a
 * default when nothing else applies. Both ways go through one GroundDetection instance, but they
 * differ when there is none: the object lookup only logs an error, while asking for the default
 * creates an instance from the template named in the settings. Tests of the default therefore
 * write settings and templates first, then call Restart, and only then ask. The other tests build
 * their objects directly in the scene.
 */
#include <gtest/gtest.h>

#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/ObjectGroundEntity.h"

using Torvan::GroundDetection;

namespace {

class GroundDetectionTest : public TorvanTest::SceneTest {
 protected:
  // No frame is run afterwards: the instance answers lookups as soon as the component has been
  // added.
  GroundDetection& AddDetection() {
    return *GetScene().CreateObject("GroundDetection").AddComponent<GroundDetection>();
  }
  // The argument is pasted into the JSON as it stands. A template path must bring its own quotes,
  // and a bare null means that no template is set.
  void WriteSettings(const char* groundTemplate) {
    WriteContent("Settings", R"({"type": "Settings", "GameSettings": "g", "ResourcesSettings": "r"})");
    WriteContent("g", R"({"type": "GameSettings"})");
    WriteContent("r", std::string(R"({"type": "ResourcesSettings", "DefaultGroundDetection": )") + groundTemplate + "}");
  }
};

TEST_F(GroundDetectionTest, EachObjectIsLookedUpOnceAndANoneIsCachedToo) {
  AddDetection();
  Engine::SceneObject& road = GetScene().CreateObject("Road");
  auto* entity = road.AddComponent<Torvan::ObjectGroundEntity>();
  Engine::SceneObject& rock = GetScene().CreateObject("Rock");

  EXPECT_EQ(GroundDetection::GetGroundEntity(road), entity);
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
  // A ground component added later is not seen: the object's answer is kept for the scene.
  rock.AddComponent<Torvan::ObjectGroundEntity>();
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
  EXPECT_EQ(GroundDetection::GetGroundEntity(road), entity);
  // Four lookups on two objects leave two entries. The rock counts although its answer is null,
  // which is why its later component goes unseen.
  EXPECT_EQ(GroundDetection::Instance()->CachedCount(), 2u);
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(GroundDetectionTest, OnlyTheObjectItselfCountsNotItsParent) {
  AddDetection();
  Engine::SceneObject& road = GetScene().CreateObject("Road");
  road.AddComponent<Torvan::ObjectGroundEntity>();
  // The kerb is a child of a road that has a ground, so a search up the parents would find one.
  // The lookup must not make it.
  Engine::SceneObject& kerb = GetScene().CreateObject("Kerb", &road.GetTransform());
  EXPECT_EQ(GroundDetection::GetGroundEntity(kerb), nullptr);
}

TEST_F(GroundDetectionTest, AnObjectGroundHasOneConfigEverywhere) {
  auto* entity = GetScene().CreateObject("Road").AddComponent<Torvan::ObjectGroundEntity>();
  EXPECT_EQ(entity->GetGroundConfig({0, 0, 0}), entity->GroundConfig);
  // A position far from the object gives the same config, as the position plays no part for this
  // kind of ground.
  EXPECT_EQ(entity->GetGroundConfig({1e6f, -3, 42}), entity->GroundConfig);
}

TEST_F(GroundDetectionTest, WithoutAnInstanceALookupLogsAndCreatesNothing) {
  Engine::SceneObject& road = GetScene().CreateObject("Road");
  road.AddComponent<Torvan::ObjectGroundEntity>();
  // Null comes back although the road has a ground component, because the lookup runs through the
  // instance. Unlike a request for the default, it must not create one.
  EXPECT_EQ(GroundDetection::GetGroundEntity(road), nullptr);
  EXPECT_EQ(_Log.ErrorCountContaining("Scene without GroundDetection"), 1u);
  EXPECT_EQ(GroundDetection::Instance(), nullptr);
}

TEST_F(GroundDetectionTest, TheFirstRequestForTheDefaultCreatesOneInstanceFromTheTemplate) {
  WriteSettings(R"("templates/ground")");
  WriteContent("templates/ground", R"({"type": "Template", "root": {"name": "GroundDetection", "components": [
      {"type": "GroundDetection", "DefaultGroundConfig": {"Caption": "Asphalt", "WheelStiffness": 1}}]}})");
  // The settings and template are written before this, so that the restarted runtime finds them.
  Restart();
  const Torvan::GroundConfigPtr first = GroundDetection::GetDefaultGroundConfig();
  const Torvan::GroundConfigPtr second = GroundDetection::GetDefaultGroundConfig();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Caption, "Asphalt");
  // The same config object, not just an equal one: the second request has to find the instance
  // that the first one made.
  EXPECT_EQ(first, second);
  EXPECT_EQ(GetScene().FindObjectsOfType<GroundDetection>().size(), 1u);
  std::size_t created = 0;
  // Each matching line adds 1, so the sum also shows a second creation that a plain search of the
  // log would miss.
  for (const std::string& line : _Log.Infos()) created += line == "GroundDetection has been created";
  EXPECT_EQ(created, 1u);
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(GroundDetectionTest, WithoutATemplateAPlainInstanceKeepsFullGrip) {
  WriteSettings("null");
  Restart();
  const Torvan::GroundConfigPtr config = GroundDetection::GetDefaultGroundConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->WheelStiffness, 1);
  // Asked a second time on purpose. The missing template must be reported once only, and no second
  // instance may appear, because the plain one now serves.
  GroundDetection::GetDefaultGroundConfig();
  EXPECT_EQ(_Log.ErrorCountContaining("DefaultGroundDetection"), 1u);
  EXPECT_EQ(GetScene().FindObjectsOfType<GroundDetection>().size(), 1u);
}

// Asks for the default ground while it is created, as a wheel does.
class DefaultGroundAsker : public Engine::Component {
 public:
  Torvan::GroundConfigPtr Seen;
  // The answer is stored during creation, so the test can check afterwards what was available at
  // that moment.
  void OnCreate() override { Seen = GroundDetection::GetDefaultGroundConfig(); }
};

TEST_F(GroundDetectionTest, AScenesOwnDetectionServesEvenBeforeItWasCreated) {
  auto& registry = Engine::TypeRegistry::Instance();
  // The registry is shared by the whole process, so a repeated run of this test would find the
  // type already registered.
  if (!registry.Find("TestDefaultGroundAsker")) registry.RegisterComponent<DefaultGroundAsker>("TestDefaultGroundAsker");
  WriteSettings(R"("templates/ground")");
  WriteContent("templates/ground", R"({"type": "Template", "root": {"name": "FromTemplate", "components": [
      {"type": "GroundDetection", "DefaultGroundConfig": {"Caption": "Template"}}]}})");
  WriteContent("scenes", R"({"scenes": ["level"]})");
  // The order matters: the car comes before the grounds, so its component asks while the scene's
  // own detection has not yet been created. The captions tell whether the answer came from the
  // scene or from the template.
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"name": "Car", "components": [{"type": "TestDefaultGroundAsker"}]},
      {"name": "Grounds", "components": [{"type": "GroundDetection", "DefaultGroundConfig": {"Caption": "Scene"}}]}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  RunFrames(1);
  auto* asker = GetScene().Find("Car")->GetComponent<DefaultGroundAsker>();
  ASSERT_NE(asker->Seen, nullptr);
  EXPECT_EQ(asker->Seen->Caption, "Scene");
  EXPECT_EQ(GroundDetection::Instance(), GetScene().Find("Grounds")->GetComponent<GroundDetection>());
  // Neither the template's object nor the creation message may appear; either would mean that a
  // second detection was made beside the scene's own.
  EXPECT_EQ(GetScene().Find("FromTemplate"), nullptr);
  EXPECT_FALSE(_Log.HasInfo("GroundDetection has been created"));
}

}  // namespace
