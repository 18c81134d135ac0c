/*
 * Clones object trees, either live ones through Instantiate or templates named in scene files, and
 * compares the copies with their source. Two questions run through the tests: where a reference in
 * the copy points, and whether the copy owns its data. A reference to something inside the cloned
 * tree must move to its counterpart in the copy, while one to something outside must stay as it
 * was. Fields reach the copy through the Reflect methods, so the probe types here declare the
 * harder kinds, such as nested records and lists of them. Tests that use data write their content
 * first, then restart the runtime, then load the scene.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Curve.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

namespace TorvanTest {
// Lives in a named namespace so that the EnumTraits specialisation below can refer to it before
// the test code starts.
enum class Gear { Low, High };
}  // namespace TorvanTest

// Ties each enum member's name to its number. It must stay in step with Gear, and has to be
// declared before Tuning visits a Gear field.
template <>
struct Engine::EnumTraits<TorvanTest::Gear> {
  static constexpr EnumMember Members[] = {{"Low", 0}, {"High", 1}};
};

using namespace Engine;
using TorvanTest::Probe;

namespace {

// A config record nested in a component, with the kinds of field a record can own.
struct Tuning {
  Curve Torque;
  std::vector<float> Ratios;
  Handle<SceneObject> Mount;
  TorvanTest::Gear Start = TorvanTest::Gear::Low;  // enums and doubles pass through temporaries
  // The default differs from the 2.5 used in the copy test, as Low differs from High, so a value
  // that was not carried over shows up.
  double Scale = 1;

  // The visited fields are what a clone receives, so a new member of this record needs a line here
  // to be copied. The handle is visited like the plain values, which lets a reference deep inside
  // a record be remapped.
  void Reflect(FieldVisitor& v) {
    v.Visit("Torque", Torque);
    v.Visit("Ratios", Ratios);
    v.Visit("Mount", Mount);
    v.Visit("Start", Start);
    v.Visit("Scale", Scale);
  }
};

// Puts the same record in a component twice over, once directly and once as list elements, so that
// copying and remapping are tested at both depths.
class TunedProbe : public Component {
 public:
  Tuning Config;
  std::vector<Tuning> Spares;
  bool Extra = false;  ///< run-time: when set, Reflect declares one more field

  void Reflect(FieldVisitor& v) override {
    v.Visit("Config", Config);
    v.Visit("Spares", Spares);
    // The flag is itself the optional field. An original with Extra set declares three fields,
    // while a new copy, where it is still false, declares two.
    if (Extra) v.Visit("Extra", Extra);
  }
};

class InstantiateTest : public TorvanTest::SceneTest {
 protected:
  // The registry is shared by the whole test process, whereas googletest builds a new fixture for
  // each test. The lookup keeps the type from being registered again from the second test on.
  InstantiateTest() {
    auto& registry = TypeRegistry::Instance();
    if (!registry.Find("TestTunedProbe")) registry.RegisterComponent<TunedProbe>("TestTunedProbe");
  }
};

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
  // One entry for each case: the cloned tree's own root, an object outside it, and null. The list
  // must keep its length and order, with the null still in place.
  rootProbe->Targets = {&root, &outside, nullptr};
  wheelProbe->Other = outsideProbe;
  wheelProbe->SetEnabled(false);

  SceneObject* clone = GetScene().Instantiate(root, glm::vec3(5, 0, 0), Euler(0, 90, 0));
  ASSERT_NE(clone, nullptr);
  auto* cloneProbe = clone->GetComponent<Probe>();
  // The wheel is looked up from the clone's transform because the original car has a child of the
  // same name.
  auto* cloneWheel = clone->GetTransform().Find("Wheel")->GetSceneObject().GetComponent<Probe>();
  EXPECT_EQ(cloneProbe->Label, "body");
  EXPECT_EQ(cloneProbe->Speed, 7);
  EXPECT_EQ(cloneProbe->RunTimeCounter, 0);  // run-time state starts fresh
  EXPECT_EQ(cloneProbe->Other.Get(), cloneWheel);
  ASSERT_EQ(cloneProbe->Targets.size(), 3u);
  EXPECT_EQ(cloneProbe->Targets[0].Get(), clone);
  EXPECT_EQ(cloneProbe->Targets[1].Get(), &outside);
  EXPECT_FALSE(cloneProbe->Targets[2]);
  // The component sits inside the cloned tree but its reference leads out of it, so the component
  // is copied and the target is not.
  EXPECT_EQ(cloneWheel->Other.Get(), outsideProbe);
  EXPECT_FALSE(cloneWheel->Enabled());
  EXPECT_NEAR(clone->GetTransform().Position().x, 5, 1e-5);
  // The original is untouched.
  EXPECT_EQ(rootProbe->Other.Get(), wheelProbe);
}

TEST_F(InstantiateTest, TemplatesAreClonedWithOverridesAndNeverRun) {
  // The path names the lid by the template's own root, /Crate/Lid. In an instance renamed Left,
  // the reference must still end at that instance's lid.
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
  // The streamed text is evaluated just when the expectation fails, which means the list has an
  // entry, so front() is not called on an empty list.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();

  auto* left = GetScene().Find("Left")->GetComponent<Probe>();
  auto* right = GetScene().Find("Right")->GetComponent<Probe>();
  EXPECT_EQ(left->Speed, 3);
  // Neither the template nor this entry sets a speed, so 1 is the probe's default, and the 3 given
  // to Left has not leaked into its neighbour.
  EXPECT_EQ(right->Speed, 1);
  EXPECT_EQ(left->Other.Get(), GetScene().Find("Left/Lid")->GetComponent<Probe>());
  EXPECT_NE(left->Other.Get(), right->Other.Get());
  // A reference to a template points at the template's own tree, which never runs.
  auto* holder = GetScene().Find("Holder")->GetComponent<Probe>();
  ASSERT_TRUE(holder->Other);
  EXPECT_TRUE(holder->Other->GetSceneObject().IsTemplate());
  RunFrames(1);
  // Two creations belong to Left and Right. A third would mean that the template's own probe had
  // been run as well.
  EXPECT_EQ(std::count(Probe::Journal().begin(), Probe::Journal().end(), "crate:create"), 2);

  // Spawning from the template in code gives a third, independent copy.
  Probe* spawned = GetScene().Instantiate(*holder->Other.Get(), glm::vec3(0, 0, 9), glm::quat(1, 0, 0, 0));
  // Instantiate was given a component here, not an object. It clones the object that holds it,
  // children included, and returns the matching component of the copy.
  ASSERT_NE(spawned, nullptr);
  EXPECT_FALSE(spawned->GetSceneObject().IsTemplate());
  EXPECT_EQ(spawned->Other->Label, "lid");
}

TEST_F(InstantiateTest, OwnedRecordsCurvesAndListsAreCopiesNotShared) {
  auto& root = GetScene().CreateObject("Car");
  auto& mount = GetScene().CreateObject("Mount", &root.GetTransform());
  auto* tuned = root.AddComponent<TunedProbe>();
  tuned->Config.Torque = Curve::Linear(0, 100, 6000, 300);
  tuned->Config.Ratios = {3.5f, 2.1f};
  tuned->Config.Mount = &mount;
  tuned->Config.Start = TorvanTest::Gear::High;
  tuned->Config.Scale = 2.5;
  tuned->Spares = {Tuning{}, Tuning{}};
  // The first spare keeps its empty mount and the second gets one, so the list shows both an
  // absent reference and one that must be remapped.
  tuned->Spares[1].Mount = &mount;
  tuned->Spares[1].Ratios = {9};

  SceneObject* clone = GetScene().Instantiate(root);
  ASSERT_NE(clone, nullptr);
  auto* copy = clone->GetComponent<TunedProbe>();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  EXPECT_EQ(copy->Config.Torque, tuned->Config.Torque);
  EXPECT_EQ(copy->Config.Ratios, tuned->Config.Ratios);
  EXPECT_EQ(copy->Config.Start, TorvanTest::Gear::High);
  EXPECT_EQ(copy->Config.Scale, 2.5);
  // Both the direct record and the list element must point at this one copied mount, not at the
  // original and not at two separate copies.
  SceneObject* cloneMount = &clone->GetTransform().Find("Mount")->GetSceneObject();
  EXPECT_EQ(copy->Config.Mount.Get(), cloneMount);
  ASSERT_EQ(copy->Spares.size(), 2u);
  EXPECT_FALSE(copy->Spares[0].Mount);
  EXPECT_EQ(copy->Spares[1].Mount.Get(), cloneMount);
  EXPECT_EQ(copy->Spares[1].Ratios, std::vector<float>{9});

  // Changing the copy leaves the original as it was.
  copy->Config.Torque.AddKey(3000, 999);
  copy->Config.Ratios[0] = 1;
  copy->Spares[1].Ratios.push_back(4);
  // The original still has its two curve keys, its first ratio of 3.5 and its single spare ratio
  // after the copy was given a third key, a 1 and a second entry.
  EXPECT_EQ(tuned->Config.Torque.Length(), 2u);
  EXPECT_EQ(tuned->Config.Ratios[0], 3.5f);
  EXPECT_EQ(tuned->Spares[1].Ratios.size(), 1u);
}

TEST_F(InstantiateTest, CloningASubtreeKeepsReferencesToItsParentAndSiblings) {
  auto& root = GetScene().CreateObject("Car");
  auto& body = GetScene().CreateObject("Body", &root.GetTransform());
  auto& door = GetScene().CreateObject("Door", &root.GetTransform());
  auto* bodyProbe = body.AddComponent<Probe>();
  bodyProbe->Targets = {&root, &door, &body};
  bodyProbe->Other = door.AddComponent<Probe>();

  // Body alone is cloned, so the car and the door count as outside even though one is its parent
  // and the other its sibling. Just the reference to Body itself moves to the copy.
  SceneObject* clone = GetScene().Instantiate(body);
  ASSERT_NE(clone, nullptr);
  auto* copy = clone->GetComponent<Probe>();
  ASSERT_EQ(copy->Targets.size(), 3u);
  EXPECT_EQ(copy->Targets[0].Get(), &root);
  EXPECT_EQ(copy->Targets[1].Get(), &door);
  EXPECT_EQ(copy->Targets[2].Get(), clone);
  EXPECT_EQ(copy->Other.Get(), door.GetComponent<Probe>());
  // Without a parent argument the clone lands at the top of the scene; it does not join the
  // original under the car.
  EXPECT_EQ(clone->GetTransform().Parent(), nullptr);
}

TEST_F(InstantiateTest, InactiveChildrenAndDisabledComponentsStayOffAndDoNotRun) {
  auto& root = GetScene().CreateObject("Car");
  root.AddComponent<Probe>()->Label = "root";
  auto& spare = GetScene().CreateObject("Spare", &root.GetTransform());
  spare.AddComponent<Probe>()->Label = "spare";
  spare.SetActive(false);
  auto* off = root.AddComponent<Probe>();
  off->Label = "off";
  off->SetEnabled(false);
  // Drops what building the original wrote, so that the counts below belong to the clone, whose
  // probes carry the same labels.
  Probe::Journal().clear();

  SceneObject* clone = GetScene().Instantiate(root);
  ASSERT_NE(clone, nullptr);
  SceneObject& spareCopy = clone->GetTransform().Find("Spare")->GetSceneObject();
  EXPECT_FALSE(spareCopy.ActiveSelf());
  EXPECT_FALSE(spareCopy.ActiveInHierarchy());
  // The disabled probe was added last, which makes it the last component of the copy too.
  EXPECT_FALSE(clone->Components().back()->Enabled());
  const std::vector<std::string> journal = Probe::Journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "root:create"), 1);
  // An inactive object's components are not created until it is first switched on, so the copied
  // spare leaves no entry at all.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "spare:create"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "off:enable"), 0);
}

TEST_F(InstantiateTest, ComponentsListedOnAnInstanceAreAddedAfterTheTemplatesOwn) {
  // An entry's "components" list adds to what the template brings, unlike "override", which
  // changes a component already there. Driven therefore ends up with two probes and Plain with
  // one.
  WriteContent("templates/crate", R"({"type": "Template", "root": {
      "name": "Crate", "components": [{"type": "Probe", "Label": "crate"}]}})");
  WriteContent("scenes", R"({"scenes": ["level"]})");
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"template": "templates/crate", "name": "Driven", "components": [{"type": "Probe", "Label": "extra", "Speed": 4}]},
      {"template": "templates/crate", "name": "Plain"}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  const std::vector<Probe*> driven = GetScene().Find("Driven")->GetComponents<Probe>();
  ASSERT_EQ(driven.size(), 2u);
  EXPECT_EQ(driven[0]->Label, "crate");
  EXPECT_EQ(driven[1]->Label, "extra");
  EXPECT_EQ(driven[1]->Speed, 4);
  EXPECT_EQ(GetScene().Find("Plain")->GetComponents<Probe>().size(), 1u);
}

TEST_F(InstantiateTest, ATemplateOverrideChangesTheInstanceAndNotTheTemplate) {
  WriteContent("templates/crate", R"({"type": "Template", "root": {
      "name": "Crate", "components": [{"type": "Probe", "Label": "crate"}],
      "children": [{"name": "Lid", "active": false, "components": [{"type": "Probe", "Label": "lid"}]}]}})");
  WriteContent("scenes", R"({"scenes": ["level"]})");
  // Paths in an override are read from the scene's side: the lid is /Left/Lid by the instance's
  // name, not /Crate/Lid as inside the template. The lid is inactive as well, and the path must
  // find it all the same.
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"name": "Post"},
      {"template": "templates/crate", "name": "Left",
       "override": [{"type": "Probe", "Speed": 3, "Targets": ["/Post", "/Left/Lid"]}]},
      {"name": "Holder", "components": [{"type": "Probe", "Other": "templates/crate"}]}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();

  SceneObject* left = GetScene().Find("Left");
  ASSERT_NE(left, nullptr);
  auto* probe = left->GetComponent<Probe>();
  EXPECT_EQ(probe->Speed, 3);
  ASSERT_EQ(probe->Targets.size(), 2u);
  EXPECT_EQ(probe->Targets[0].Get(), GetScene().Find("Post"));
  EXPECT_EQ(probe->Targets[1].Get(), &left->GetTransform().Find("Lid")->GetSceneObject());
  EXPECT_FALSE(probe->Targets[1]->ActiveSelf());
  // Templates are not among the scene's running objects, so the holder's reference is used to
  // reach the template's own probe and show that its speed and targets are unchanged.
  const Probe* templateProbe = GetScene().Find("Holder")->GetComponent<Probe>()->Other.Get();
  ASSERT_NE(templateProbe, nullptr);
  EXPECT_EQ(templateProbe->Speed, 1);
  EXPECT_TRUE(templateProbe->Targets.empty());
}

TEST_F(InstantiateTest, AComponentDeclaringOtherFieldsOnItsCopyIsReportedNotMisread) {
  auto& root = GetScene().CreateObject("Car");
  auto* tuned = root.AddComponent<TunedProbe>();
  tuned->Config.Ratios = {1, 2};
  tuned->Extra = true;  // the fresh copy declares one field fewer

  SceneObject* clone = GetScene().Instantiate(root);
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(_Log.HasError("declared other fields on its copy")) << ::testing::PrintToString(_Log.Errors());
  // The mismatch is reported without giving up the clone: Config is declared on both sides ahead
  // of the extra field and still arrives whole.
  EXPECT_EQ(clone->GetComponent<TunedProbe>()->Config.Ratios, tuned->Config.Ratios);
}

TEST_F(InstantiateTest, CloningAnObjectUnderItselfCopiesTheTreeAsItWas) {
  auto& root = GetScene().CreateObject("Car");
  auto& wheel = GetScene().CreateObject("Wheel", &root.GetTransform());

  // Attaching the copy changes the very child list being copied. If it were attached before that
  // list was taken, the copy would find itself among the children.
  SceneObject* underRoot = GetScene().Instantiate(root, &root.GetTransform());
  ASSERT_NE(underRoot, nullptr);
  EXPECT_EQ(underRoot->GetTransform().Parent(), &root.GetTransform());
  ASSERT_EQ(underRoot->GetTransform().Children().size(), 1u);  // the wheel, not the copy itself
  EXPECT_TRUE(underRoot->GetTransform().Children()[0]->Children().empty());

  // Under a descendant: the tree as it stood, the first copy included, copied once.
  SceneObject* underWheel = GetScene().Instantiate(root, &wheel.GetTransform());
  ASSERT_NE(underWheel, nullptr);
  EXPECT_EQ(underWheel->GetTransform().Parent(), &wheel.GetTransform());
  // Car and Wheel make 2, and the first copy adds 2. By then the car's tree holds 4 objects, so
  // the second copy adds 4, giving 8.
  EXPECT_EQ(GetScene().ObjectCount(), 2u + 2u + 4u);
}

}  // namespace

namespace {

// A scene file of tens of thousands of objects was taken whole, however slow and large the run
// became; past the limit the rest is now left out with one line, and the file can raise it.
TEST_F(InstantiateTest, PastTheObjectLimitEntriesAndClonesAreNotMadeWithOneLine) {
  std::string objects;
  // Eight crates with a lid each make 16 objects; the separator is left out before the first so
  // that the list stays valid.
  for (int i = 0; i < 8; ++i) objects += std::string(i ? ", " : "") + R"({"name": "Crate", "children": [{"name": "Lid"}]})";
  WriteContent("scenes", R"({"scenes": ["small", "raised", "bad"]})");
  WriteContent("small", R"({"type": "Scene", "limits": {"MaxObjects": 5}, "objects": [)" + objects + "]}");
  WriteContent("raised", R"({"type": "Scene", "limits": {"MaxObjects": 100}, "objects": [)" + objects + "]}");
  WriteContent("bad", R"({"type": "Scene", "limits": {"MaxObjects": 0, "MaxPlanets": 3}, "objects": []})");
  Restart();

  ASSERT_TRUE(RuntimeRef().LoadScene("small"));
  // Two crates bring the count to 4, so a third may begin as the fifth object and its lid makes 6.
  // The fourth crate finds the limit passed and is not started.
  EXPECT_EQ(GetScene().ObjectCount(), 6u) << "three crates of two objects; the third passes the limit by its lid";
  EXPECT_EQ(GetScene().Instantiate(*GetScene().Find("Crate")), nullptr);
  // The load left entries out and the clone was refused, yet both share one line.
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("scene limit MaxObjects 5 reached: further objects from data are not created. "
                                  "A scene file raises it: \"limits\": {\"MaxObjects\": 10}"),
            std::string::npos)
      << _Log.Errors()[0];

  // The errors expected so far are cleared, since the next check wants a load and a clone without
  // a single one.
  _Log.Clear();
  ASSERT_TRUE(RuntimeRef().LoadScene("raised"));
  EXPECT_EQ(GetScene().ObjectCount(), 16u);
  EXPECT_NE(GetScene().Instantiate(*GetScene().Find("Crate")), nullptr);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();

  ASSERT_TRUE(RuntimeRef().LoadScene("bad"));
  // Bad limits do not stop the scene from loading. Each of the two gets its own line, and the zero
  // is replaced by the default that a plain SceneLimits holds.
  ASSERT_EQ(_Log.Errors().size(), 2u);
  EXPECT_TRUE(_Log.HasError("/limits: MaxPlanets: unknown field")) << _Log.Errors()[0];
  EXPECT_TRUE(_Log.HasError("/limits: MaxObjects 0 must be at least 1; using 10000")) << _Log.Errors()[1];
  EXPECT_EQ(GetScene().Limits.MaxObjects, SceneLimits{}.MaxObjects);
}

}  // namespace
