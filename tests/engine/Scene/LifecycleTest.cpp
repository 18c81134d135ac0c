/*
 * Pins when component handlers run and in what order. Probe components write entries of the form
 * label:handler to one shared journal; a test builds objects or loads a scene, runs frames, and
 * compares the journal with the expected sequence. Within a frame, new components are started
 * first, then come the fixed step, the update and the after-update handlers, with pending
 * destruction at the end. Tests often clear the journal after setting up, so that what they
 * compare covers a single action or frame. Later tests cover deferred destruction, scene changes
 * and lookups that respect active flags.
 */
#include <gtest/gtest.h>

#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;
using TorvanTest::Probe;

namespace {

// Probes whose types step in numbered phases; plain probes step in the default one.
struct FirstPhaseProbe : Probe {};
// Adds nothing to Probe: being a type of its own is what lets the fixture register it with another
// step phase.
struct ThirdPhaseProbe : Probe {};

// Counts, as it is created and enabled, the probes of its tree that read active.
struct ChildCounter : Component {
  // The searches leave out inactive objects, so the counts tell how much of the tree already read
  // as active when each handler ran.
  std::size_t OnCreateSaw = 0, OnEnableSaw = 0;
  void OnCreate() override { OnCreateSaw = GetComponentsInChildren<Probe>().size(); }
  void OnEnable() override { OnEnableSaw = GetComponentsInChildren<Probe>().size(); }
};

class LifecycleTest : public TorvanTest::SceneTest {
 protected:
  LifecycleTest() {
    auto& registry = TypeRegistry::Instance();
    registry.RegisterComponent<FirstPhaseProbe>("FirstPhaseProbe", StepPhase::First);
    registry.RegisterComponent<ThirdPhaseProbe>("ThirdPhaseProbe", StepPhase::Third);
  }
  // Returns the shared list itself, so clear() empties it for the probes too; a test that needs
  // the old entries has to copy them first.
  std::vector<std::string>& Journal() { return Probe::Journal(); }
  template <class T = Probe>
  T* AddProbe(SceneObject& o, const std::string& label) {
    auto* p = o.AddComponent<T>();
    // The label is set after AddComponent returns, so whatever a handler writes to the journal
    // during that call cannot carry it.
    p->Label = label;
    return p;
  }
  template <class T = Probe>
  T* AddProbe(const std::string& label) {
    return AddProbe<T>(GetScene().CreateObject(label), label);
  }
  /// Labels of the journal entries for one handler, in the order they ran.
  std::vector<std::string> Ran(const std::string& handler) {
    std::vector<std::string> labels;
    for (const std::string& entry : Journal()) {
      // Splits at the first colon, so f1:step gives f1 and step, and a label must not contain a
      // colon itself.
      const std::size_t colon = entry.find(':');
      if (entry.substr(colon + 1) == handler) labels.push_back(entry.substr(0, colon));
    }
    return labels;
  }
  void LoadTwoObjectScene() {
    // The list gives a path, levels/first, while the scene is loaded and reported by its last
    // part, first.
    WriteContent("scenes", R"({"scenes": ["levels/first"]})");
    WriteContent("levels/first", R"({
      "type": "Scene",
      "objects": [
        // comments are allowed in data files
        {"name": "A", "components": [{"type": "Probe", "Label": "a"}]},
        {"name": "B", "components": [{"type": "Probe", "Label": "b", "Other": "/A"}]}
      ]})");
    Restart();
    // A failed ASSERT in a helper returns from the helper alone; the calling test carries on.
    ASSERT_TRUE(RuntimeRef().LoadScene("first"));
  }
};

TEST_F(LifecycleTest, SceneLoadRunsEveryCreationBeforeAnyStart) {
  LoadTwoObjectScene();
  RunFrames(1);
  // Creation goes object by object, with enable right after create, whereas from start onwards
  // each handler runs for both probes before the next begins. B's reference to A can thus be
  // resolved before either starts.
  const std::vector<std::string> expected = {"a:create", "a:enable", "b:create", "b:enable", "a:start", "b:start",
                                             "a:step",   "b:step",   "a:update", "b:update", "a:after", "b:after"};
  EXPECT_EQ(Journal(), expected);
  auto* b = GetScene().Find("B")->GetComponent<Probe>();
  ASSERT_TRUE(b->Other);
  EXPECT_EQ(b->Other->Label, "a");
}

TEST_F(LifecycleTest, InstantiateMidFrameCreatesAtOnceAndStartsBeforeItsFirstUpdate) {
  auto& original = GetScene().CreateObject("Original");
  AddProbe(original, "o");
  RunFrames(1);
  Journal().clear();

  // A spawner that clones during its update: the clone is created at once, updated next frame.
  struct Spawner : Component {
    SceneObject* Source = nullptr;
    SceneObject* Clone = nullptr;
    void OnUpdate() override {
      // The check makes this a single clone; without it the second frame would spawn another and
      // upset the counts.
      if (!Clone) Clone = GetScene().Instantiate(*Source);
    }
  };
  auto* spawner = GetScene().CreateObject("Spawner").AddComponent<Spawner>();
  spawner->Source = &original;
  RunFrames(1);
  ASSERT_NE(spawner->Clone, nullptr);
  // Created and enabled inside the update, but not started: no per-frame handler until then.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"o:step", "o:update", "o:create", "o:enable", "o:after"}));
  Journal().clear();
  RunFrames(1);
  // The start comes before even the fixed step of the frame. There is one start, as the original
  // had its own earlier, but two updates, because the clone shares the label o.
  EXPECT_EQ(Journal().front(), "o:start");
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "o:start"), 1);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "o:update"), 2);
}

TEST_F(LifecycleTest, FixedStepRunsByPhaseThenCreationOrderAndOtherHandlersByCreation) {
  AddProbe("d1");
  auto* t1 = AddProbe<ThirdPhaseProbe>("t1");
  AddProbe<FirstPhaseProbe>("f1");
  AddProbe<ThirdPhaseProbe>("t2");
  AddProbe<FirstPhaseProbe>("f2");
  RunFrames(1);
  // The phases run First, Third, then the default one, and creation order decides within a phase.
  // Updates ignore phases and follow creation alone.
  EXPECT_EQ(Ran("step"), (std::vector<std::string>{"f1", "f2", "t1", "t2", "d1"}));
  EXPECT_EQ(Ran("update"), (std::vector<std::string>{"d1", "t1", "f1", "t2", "f2"}));

  // A late arrival joins the end of its phase; the destroyed leave their place.
  AddProbe<FirstPhaseProbe>("f3");
  // Takes effect at once, unlike Destroy, so t1 is already missing from the very next step.
  GetScene().DestroyImmediate(t1->GetSceneObject());
  Journal().clear();
  RunFrames(1);
  EXPECT_EQ(Ran("step"), (std::vector<std::string>{"f1", "f2", "f3", "t2", "d1"}));
}

TEST_F(LifecycleTest, AStepperCreatedDuringTheFixedStepWaitsForTheNextAndShiftsNobody) {
  // Steps in the default phase and spawns one that belongs before it.
  struct Spawner : Probe {
    // Limits the spawning to one object, so that the second frame shows the late probe's place and
    // nothing newer.
    bool Spawned = false;
    void OnPhysicsStep() override {
      Probe::OnPhysicsStep();
      if (Spawned) return;
      Spawned = true;
      GetScene().CreateObject("Late").AddComponent<FirstPhaseProbe>()->Label = "late";
    }
  };
  AddProbe<FirstPhaseProbe>("f");
  AddProbe<Spawner>("s");
  AddProbe("d");
  RunFrames(1);
  // Inserting the late probe at once would turn f, s, d into f, late, s, d while s is running. A
  // walk by position would then meet s a second time.
  EXPECT_EQ(Ran("step"), (std::vector<std::string>{"f", "s", "d"}));
  Journal().clear();
  RunFrames(1);
  EXPECT_EQ(Ran("step"), (std::vector<std::string>{"f", "late", "s", "d"}));
}

TEST_F(LifecycleTest, ActivationTogglesEnableAndDisableForTheSubtree) {
  auto& parent = GetScene().CreateObject("Parent");
  auto& child = GetScene().CreateObject("Child", &parent.GetTransform());
  AddProbe(parent, "p");
  auto* c = AddProbe(child, "c");
  Journal().clear();

  parent.SetActive(false);
  // ActiveSelf is the object's own flag and stays set; ActiveInHierarchy also takes its parents
  // into account.
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p:disable", "c:disable"}));
  Journal().clear();
  RunFrames(1);
  EXPECT_TRUE(Journal().empty());

  // Disabled while its object is inactive, the probe writes no second disable entry, and switching
  // the parent back on must not enable it.
  c->SetEnabled(false);
  parent.SetActive(true);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p:enable"}));
  EXPECT_FALSE(c->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, ATreeSwitchedOnReadsActiveThroughoutToItsRootsHandlers) {
  auto& root = GetScene().CreateObject("Root");
  // Switched off before anything is added, so OnCreate is held back until the whole tree stands.
  root.SetActive(false);
  auto* counter = root.AddComponent<ChildCounter>();
  auto& child = GetScene().CreateObject("Child", &root.GetTransform());
  AddProbe(child, "c");
  AddProbe(GetScene().CreateObject("Grandchild", &child.GetTransform()), "g");
  root.SetActive(true);
  // Both probes are below the root. Had the active state been passed down one object at a time,
  // the root's handlers would have counted none.
  EXPECT_EQ(counter->OnCreateSaw, 2u);
  EXPECT_EQ(counter->OnEnableSaw, 2u);
  EXPECT_EQ(Ran("enable"), (std::vector<std::string>{"c", "g"}));  // parents before children, as before
}

TEST_F(LifecycleTest, InactiveObjectsAreCreatedOnFirstActivation) {
  auto& o = GetScene().CreateObject("Sleeper");
  o.SetActive(false);
  AddProbe(o, "s");
  EXPECT_TRUE(Journal().empty());
  o.SetActive(true);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"s:create", "s:enable"}));
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrameAndHandlesThenReadAbsent) {
  auto& o = GetScene().CreateObject("Doomed");
  auto& child = GetScene().CreateObject("Child", &o.GetTransform());
  Probe* p = AddProbe(o, "d");
  Handle<Probe> handle(p);
  Handle<SceneObject> childHandle(&child);
  RunFrames(1);
  Journal().clear();

  GetScene().Destroy(o);
  EXPECT_TRUE(handle);  // still there for the rest of the frame
  // Lookups stop finding the object as soon as it is marked, although handles still reach it and
  // its handlers run for one more frame.
  EXPECT_EQ(GetScene().Find("Doomed"), nullptr);
  RunFrames(1);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(childHandle);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"d:step", "d:update", "d:after", "d:disable", "d:destroy"}));
  EXPECT_EQ(GetScene().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
  auto& o = GetScene().CreateObject("Keeper");
  Probe* p = AddProbe(o, "k");
  Handle<Probe> handle(p);
  GetScene().Destroy(*p);
  RunFrames(1);
  EXPECT_FALSE(handle);
  EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(GetScene().ObjectCount(), 1u);
}

TEST_F(LifecycleTest, TransformCannotBeDestroyedAlone) {
  auto& o = GetScene().CreateObject("O");
  GetScene().Destroy(o.GetTransform());
  RunFrames(1);
  // The request is refused with an error and the object stays whole, transform included.
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(GetScene().ObjectCount(), 1u);
}

TEST_F(LifecycleTest, SceneLoadDestroysAllButPersistentObjects) {
  LoadTwoObjectScene();
  auto& keeper = GetScene().CreateObject("Keeper");
  keeper.MarkPersistent();
  RunFrames(1);
  // Loads by position in the scene list this time; the fixture lists one scene, so 0 reloads it
  // and 7 is out of range.
  ASSERT_TRUE(RuntimeRef().LoadScene(0));
  EXPECT_NE(GetScene().Find("Keeper"), nullptr);
  EXPECT_EQ(GetScene().FindObjectsOfType<Probe>().size(), 2u);  // the reloaded A and B, nothing twice
  EXPECT_EQ(RuntimeRef().ActiveSceneName(), "first");
  EXPECT_FALSE(RuntimeRef().LoadScene("missing"));
  EXPECT_FALSE(RuntimeRef().LoadScene(7));
  // One error for the unknown name and one for the bad index; the successful loads added none.
  EXPECT_EQ(_Log.Errors().size(), 2u);
}

TEST_F(LifecycleTest, LookupsHonourActiveFlagsAndHierarchy) {
  auto& root = GetScene().CreateObject("Root");
  auto& mid = GetScene().CreateObject("Mid", &root.GetTransform());
  auto& leaf = GetScene().CreateObject("Leaf", &mid.GetTransform());
  root.Tag = "Player";
  AddProbe(root, "r");
  Probe* leafProbe = AddProbe(leaf, "l");
  mid.SetActive(false);

  EXPECT_EQ(leaf.GetComponentInParent<Probe>(true)->Label, "l");
  EXPECT_EQ(mid.GetComponentInParent<Probe>(), root.GetComponent<Probe>());  // inactive self skipped
  // Counts the root's own probe; the leaf is active itself but hidden under the inactive Mid.
  EXPECT_EQ(root.GetComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(true), root.GetComponent<Probe>());
  EXPECT_EQ(GetScene().FindWithTag("Player"), &root);
  EXPECT_EQ(GetScene().Find("Root/Mid/Leaf"), nullptr);  // inactive
  EXPECT_EQ(GetScene().Find("/Root/Mid/Leaf", true), &leaf);
  // A bare name matches at any depth, while a path is followed from the top, with or without the
  // leading slash.
  EXPECT_EQ(GetScene().Find("Mid", true), &mid);
  EXPECT_EQ(GetScene().Find("/Root/Nowhere", true), nullptr);
  mid.SetActive(true);
  EXPECT_EQ(GetScene().Find("Root/Mid/Leaf"), &leaf);
  EXPECT_EQ(GetScene().FindObjectsOfType<Probe>().back(), leafProbe);
}

}  // namespace
