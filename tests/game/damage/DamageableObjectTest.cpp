/*
 * Checks how a damageable part loses health, dies, sets its reference health and finds its centre,
 * and how pending damage and movement reach it. Most tests go through RecordingPart, which
 * subscribes to the part's own events and overrides DoDeath, so one SetDamage or Kill call can be
 * compared with what was reported. The fixture's log shows whether bad input was refused with a
 * single error.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "damage/DamageableObject.h"
#include "damage/DamageableObjectData.h"
#include "damage/MoveableDO.h"

using Torvan::DamageableObject;

namespace {

// Records what reached the events and DoDeath, in order.
class RecordingPart : public DamageableObject {
 public:
  // Signed changes as reported: a hit of 60 is stored as -60.
  std::vector<float> Changes;
  int Deaths = 0;
  int DoDeaths = 0;
  void OnCreate() override {
    // The base class is created first; the two handlers then listen for the part's whole life.
    DamageableObject::OnCreate();
    OnChangeHealthAction.Add(*this, [this](float change) { Changes.push_back(change); });
    OnDeathAction.Add(*this, [this] { ++Deaths; });
  }
  // Authored values arrive before creation in data files; code sets them after, so redo it.
  void InitWith(float health, float maxDamage) {
    // The flag has to be cleared before InitDamageObject, which leaves an initialised part alone.
    // Otherwise the starting health would stay the one taken at creation and HealthPercent would
    // be measured against it.
    Health = health;
    MaxDamage = maxDamage;
    SetIsInited(false);
    InitDamageObject();
  }
  // Deaths is raised by the event and DoDeaths here, so on entry the event count must be exactly
  // one ahead.
  void DoDeath() override {
    EXPECT_EQ(Deaths, DoDeaths + 1) << "the death event comes before DoDeath";
    ++DoDeaths;
  }
};

class DamageableObjectTest : public TorvanTest::SceneTest {
 protected:
  // The infinite default leaves hits uncapped.
  RecordingPart& MakePart(float health, float maxDamage = std::numeric_limits<float>::infinity()) {
    auto& object = GetScene().CreateObject("Part");
    auto* part = object.AddComponent<RecordingPart>();
    part->InitWith(health, maxDamage);
    return *part;
  }
};

}  // namespace

TEST_F(DamageableObjectTest, HitsAreClampedReportedAndKillOnce) {
  struct Case {
    const char* Name;
    float Health, MaxDamage;
    std::vector<float> Hits;
    float ExpectedHealth, ExpectedPercent;
    std::vector<float> ExpectedChanges;
    int ExpectedDeaths;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // In the overkill case 80 off 50 leaves -30 and reports the full -80, while the percentage stops
  // at 0. The later hit of 10 finds the part dead and changes neither health nor the record. In
  // the negative case -0.0f equals 0.0f in the comparison, so the sign of the zero is not tested.
  const Case cases[] = {
      {"negative hit takes nothing but reports", 100, inf, {-5}, 100, 1.0f, {-0.0f}, 0},
      {"unlimited hit", 100, inf, {60}, 40, 0.4f, {-60}, 0},
      {"hit capped by MaxDamage", 100, 30, {50}, 70, 0.7f, {-30}, 0},
      {"overkill goes negative and dies once", 50, inf, {80, 10}, -30, 0.0f, {-80}, 1},
      {"exactly zero is dead", 20, inf, {20}, 0, 0.0f, {-20}, 1},
  };
  for (const Case& c : cases) {
    RecordingPart& part = MakePart(c.Health, c.MaxDamage);
    for (float hit : c.Hits) part.SetDamage(hit);
    EXPECT_FLOAT_EQ(part.Health, c.ExpectedHealth) << c.Name;
    EXPECT_FLOAT_EQ(part.HealthPercent(), c.ExpectedPercent) << c.Name;
    EXPECT_EQ(part.Changes, c.ExpectedChanges) << c.Name;
    EXPECT_EQ(part.Deaths, c.ExpectedDeaths) << c.Name;
    EXPECT_EQ(part.DoDeaths, c.ExpectedDeaths) << c.Name;
  }
}

TEST_F(DamageableObjectTest, KillReportsTheRemainingHealthAndIgnoresTheDead) {
  // Unlike an overkill hit, Kill ends at exactly 0 and reports the 40 that was left. The second
  // Kill and the hit after it must add no event.
  RecordingPart& part = MakePart(40);
  part.Kill();
  part.Kill();
  part.SetDamage(10);
  EXPECT_EQ(part.Changes, std::vector<float>{-40});
  EXPECT_EQ(part.Deaths, 1);
  EXPECT_EQ(part.Health, 0.0f);
  EXPECT_EQ(part.HealthPercent(), 0.0f);
}

TEST_F(DamageableObjectTest, InitialisationRecordsTheStartingHealthOnce) {
  RecordingPart& part = MakePart(80);
  EXPECT_TRUE(part.IsInited());
  EXPECT_EQ(part.InitHealth(), 80.0f);
  EXPECT_EQ(part.HealthPercent(), 1.0f);
  part.SetDamage(20);
  part.InitDamageObject();  // a second call must not move the 100 % reference
  EXPECT_EQ(part.InitHealth(), 80.0f);
  // 60 left of the original 80 gives 0.75; had the second call taken a new reference, 60 of 60
  // would give 1.
  EXPECT_FLOAT_EQ(part.HealthPercent(), 0.75f);
}

TEST_F(DamageableObjectTest, NaNDamageIsRefusedWithOneLine) {
  RecordingPart& part = MakePart(100);
  // NaN fails every ordered comparison, so a clamp could let it through into the health; it must
  // be stopped before any event is raised.
  part.SetDamage(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(part.Health, 100.0f);
  EXPECT_TRUE(part.Changes.empty());
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

TEST_F(DamageableObjectTest, LocalCenterPointIsTheSharedMeshMeanCachedOnFirstRead) {
  // A part without a mesh reports the local origin.
  RecordingPart& bare = MakePart(100);
  EXPECT_EQ(bare.LocalCenterPoint(), glm::vec3(0.0f));

  auto& object = GetScene().CreateObject("Square");
  auto mesh = std::make_shared<Engine::Mesh>();
  mesh->Vertices = {{0.5f, 0, -0.5f}, {1.5f, 0, -0.5f}, {1.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
  auto* filter = object.AddComponent<Engine::MeshFilter>();
  filter->SharedMesh.Reset(mesh.get());
  auto* part = object.AddComponent<RecordingPart>();
  // The four corners have a mean x of (0.5 + 1.5 + 1.5 + 0.5) / 4 = 1, with y and z cancelling to
  // 0.
  EXPECT_EQ(part->LocalCenterPoint(), glm::vec3(1, 0, 0));
  // The mean x would now be 3.5, so reading 1 again shows that the first result is kept even after
  // the mesh is marked as changed.
  mesh->Vertices[0] += glm::vec3(10, 0, 0);
  mesh->MarkChanged();
  EXPECT_EQ(part->LocalCenterPoint(), glm::vec3(1, 0, 0));
}

TEST_F(DamageableObjectTest, DataKeepsTheStrongestHitAndAppliesItOnce) {
  RecordingPart& part = MakePart(100);
  Torvan::DamageableObjectData data(part);
  data.ApplyDamage();
  EXPECT_TRUE(part.Changes.empty()) << "nothing pending calls nothing";
  // Hits compete rather than add up: 5 stands against 3, then gives way to 12. One ApplyDamage
  // delivers 12, not 20, and clears the pending value.
  data.TrySetMaxDamage(5);
  data.TrySetMaxDamage(3);
  EXPECT_EQ(data.Damage, 5.0f);
  data.TrySetMaxDamage(12);
  data.ApplyDamage();
  EXPECT_EQ(part.Changes, std::vector<float>{-12});
  EXPECT_EQ(data.Damage, 0.0f);
}

TEST_F(DamageableObjectTest, MoveObjectShiftsTheLocalPosition) {
  auto& parent = GetScene().CreateObject("Car");
  auto& wheelObject = GetScene().CreateObject("Wheel");
  wheelObject.GetTransform().SetParent(&parent.GetTransform(), false);
  // Moving the parent to z 10 makes a mix-up of world and local coordinates visible in the wheel's
  // z.
  parent.GetTransform().SetPosition({0, 0, 10});
  wheelObject.GetTransform().SetLocalPosition({1, 0, 0});
  auto* wheel = wheelObject.AddComponent<Torvan::MoveableDO>();
  wheel->MoveObject({0, 0.2f, 0});
  EXPECT_EQ(wheelObject.GetTransform().LocalPosition(), glm::vec3(1, 0.2f, 0));
  // An infinite offset must leave the earlier move untouched and log one error.
  wheel->MoveObject({std::numeric_limits<float>::infinity(), 0, 0});
  EXPECT_EQ(wheelObject.GetTransform().LocalPosition(), glm::vec3(1, 0.2f, 0));
  EXPECT_EQ(_Log.Errors().size(), 1u);
}
