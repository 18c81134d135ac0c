/*
 * Checks the shared pieces of the game code that depend on lifetime: singleton components, event
 * actions and the cached settings assets. Scene objects are destroyed, scenes loaded and the
 * engine restarted, and the tests then look at which instance, subscription or asset is still in
 * effect. Removals of scene objects and components are followed by a frame before their effect is
 * checked.
 */
#include <gtest/gtest.h>

#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "common/ActionExtentions.h"
#include "common/B.h"
#include "common/Singleton.h"

namespace {

// Counts its awakenings, which shows whether an instance was accepted as the singleton.
class Director : public Torvan::Singleton<Director> {
 public:
  int Awakened = 0;
  void AwakeSingleton() override { ++Awakened; }
};

using SingletonTest = TorvanTest::SceneTest;

TEST_F(SingletonTest, ASecondInstanceRemovesItselfAndTheFirstStays) {
  auto& first = GetScene().CreateObject("First");
  auto* director = first.AddComponent<Director>();
  EXPECT_EQ(Director::Instance(), director);
  EXPECT_EQ(director->Awakened, 1);

  auto& second = GetScene().CreateObject("Second");
  auto* intruder = second.AddComponent<Director>();
  // The newcomer is turned away during AddComponent, so its awake hook has not run. The pointer is
  // read before the next frame because the component is removed by the end of it.
  EXPECT_EQ(intruder->Awakened, 0);
  RunFrames(1);
  EXPECT_EQ(Director::Instance(), director);
  EXPECT_EQ(second.GetComponent<Director>(), nullptr) << "the newcomer's component is gone";
  EXPECT_NE(GetScene().Find("Second"), nullptr) << "its object stays";
}

TEST_F(SingletonTest, TheNextInstanceTakesOverOnceTheFirstIsDestroyed) {
  auto& first = GetScene().CreateObject("First");
  first.AddComponent<Director>();
  GetScene().Destroy(first);
  RunFrames(1);
  // Destroying the holder must clear the instance; otherwise the next component would be rejected
  // as a duplicate.
  EXPECT_EQ(Director::Instance(), nullptr);
  auto* next = GetScene().CreateObject("Next").AddComponent<Director>();
  EXPECT_EQ(Director::Instance(), next);
}

TEST_F(SingletonTest, DontDestroyOnLoadSurvivesASceneLoad) {
  auto& registry = Engine::TypeRegistry::Instance();
  // The registry is a single shared instance, so the type may already be registered when the test
  // runs again in the same process.
  if (!registry.Find("TestDirector")) registry.RegisterComponent<Director>("TestDirector");
  WriteContent("scenes", R"({"scenes": ["levels/a", "levels/b"]})");
  WriteContent("levels/a", R"({"type": "Scene", "objects": [
    {"name": "Keeper", "components": [{"type": "TestDirector", "dontDestroyOnLoad": true}]}]})");
  WriteContent("levels/b", R"({"type": "Scene", "objects": []})");
  // Both levels and the scene list are written before the engine starts again and loads them by
  // their short names.
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("a"));
  RunFrames(1);
  ASSERT_TRUE(RuntimeRef().LoadScene("b"));
  RunFrames(1);
  // Level b has no objects of its own, so a Keeper found here was carried over from level a. The
  // check must stop the test on failure, as the next line dereferences the result.
  ASSERT_NE(GetScene().Find("Keeper"), nullptr);
  EXPECT_EQ(Director::Instance(), GetScene().Find("Keeper")->GetComponent<Director>());
}

TEST(ActionTest, SafeInvokeWithoutSubscribersDoesNothing) {
  Torvan::Action<int, float> action;
  Engine::LogCapture log;
  Torvan::ActionExtentions::SafeInvoke(action, 1, 2.0f);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SingletonTest, OwnedSubscriptionsEndWithTheirOwner) {
  Torvan::Action<int> action;
  int sum = 0;
  int unowned = 0;
  auto& owner = GetScene().CreateObject("Listener");
  // This subscription is tied to the owner and needs no id; the one below has no owner and stays
  // until it is removed by id.
  action.Add(owner, [&](int v) { sum += v; });
  const auto id = action.Add([&](int v) { unowned += v; });
  Torvan::ActionExtentions::SafeInvoke(action, 2);
  GetScene().Destroy(owner);
  RunFrames(1);
  Torvan::ActionExtentions::SafeInvoke(action, 3);
  // The owned listener heard only the first call, giving 2, while the other heard both, giving 2 +
  // 3 = 5.
  EXPECT_EQ(sum, 2);
  EXPECT_EQ(unowned, 5);
  action.Remove(id);
  EXPECT_FALSE(action.HasSubscribers());
}

// A listener removed during a call is not reached any more, and one added during a call waits for
// the next one.
TEST(ActionTest, RemovingDuringInvokeSkipsTheOnesNotYetReached) {
  Torvan::Action<> action;
  std::vector<int> calls;
  // Declared ahead of the first listener, which captures it by reference and reads the id assigned
  // further down.
  Torvan::Action<>::SubscriptionId second = 0;
  action.Add([&] {
    calls.push_back(1);
    action.Remove(second);
    action.Add([&] { calls.push_back(3); });
  });
  second = action.Add([&] { calls.push_back(2); });
  action.Invoke();
  EXPECT_EQ(calls, std::vector<int>{1});
  // The first listener now removes an id that is already gone, which has no effect, and adds
  // another listener that again stays silent in this round.
  action.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

class SettingsTest : public TorvanTest::SceneTest {};

TEST_F(SettingsTest, BLoadsTheSettingsAssetAndFollowsItsReferences) {
  // The main asset names the two others by their content paths, "g" and "r", which are written
  // next.
  WriteContent("Settings", R"({"type": "Settings", "GameSettings": "g", "ResourcesSettings": "r"})");
  WriteContent("g", R"({"type": "GameSettings", "EnumMeasurementSystem": "Mile"})");
  WriteContent("r", R"({"type": "ResourcesSettings"})");
  Restart();
  ASSERT_NE(Torvan::B::GameSettings(), nullptr);
  EXPECT_EQ(Torvan::B::GameSettings()->EnumMeasurementSystem, Torvan::MeasurementSystem::Mile);
  EXPECT_NE(Torvan::B::ResourcesSettings(), nullptr);
  // Repeated access returns the same pointer, so the asset is not loaded anew each time.
  EXPECT_EQ(Torvan::B::Settings(), Torvan::B::Settings());
  // A new engine has a new asset store: the cache must not hand out the old, unloaded asset.
  WriteContent("g", R"({"type": "GameSettings", "EnumMeasurementSystem": "KM"})");
  Restart();
  EXPECT_EQ(Torvan::B::GameSettings()->EnumMeasurementSystem, Torvan::MeasurementSystem::KM);
}

TEST_F(SettingsTest, AMissingSettingsAssetIsOneErrorLine) {
  Restart();
  EXPECT_EQ(Torvan::B::GameSettings(), nullptr);
  EXPECT_EQ(Torvan::B::ResourcesSettings(), nullptr);
  // Two accessors fail here but only one line is logged, so the failed load is not reported again
  // on the second access.
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

}  // namespace
