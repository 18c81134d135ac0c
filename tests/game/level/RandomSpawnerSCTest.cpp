/*
 * Tests a spawner that, once activated, puts copies of randomly drawn templates at randomly drawn
 * points and uses no entry twice. Build() makes the points and templates, Spawn() hands them to a
 * new spawner and switches it on, and Placements() reads back which template went where. Placing
 * is over when Spawn() returns, so the lists and any seed have to be ready before it. The last
 * test takes the same path through content files instead.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Engine/Core/Random.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "level/RandomSpawnerSC.h"

namespace {

using TorvanTest::Probe;

/// What one placed copy was and where it went.
struct Placement {
  std::string Template;
  // Stays -1 when the copy matches no spawn point.
  int Point = -1;
  // Lets whole lists of placements be compared with == and !=.
  friend bool operator==(const Placement&, const Placement&) = default;
};

class RandomSpawnerSCTest : public TorvanTest::SceneTest {
 protected:
  /// `points` spawn points 10 m apart along x, each turned a little more; `templates` labelled
  /// T0, T1, ... (an empty label leaves that entry empty).
  void Build(int points, const std::vector<std::string>& templates) {
    for (int i = 0; i < points; ++i) {
      Engine::SceneObject& point = GetScene().CreateObject(fmt::format("Point{}", i));
      // Point 2, for example, is at x 20 and turned by 30 degrees. As the yaw differs too, a copy
      // that took only the position would match nowhere but at point 0, which isn't turned.
      point.GetTransform().SetPositionAndRotation({10.0f * i, 0, 3}, Engine::Euler(0, 15.0f * i, 0));
      _Points.emplace_back(&point.GetTransform());
    }
    for (const std::string& label : templates) {
      if (label.empty()) {
        // The empty entry keeps its place in the list, so the entries after it keep their index.
        _Templates.emplace_back(nullptr);
        continue;
      }
      Engine::SceneObject& original = GetScene().CreateObject(label);
      // Copies carry the label along, which is how Placements() knows what they were made from.
      original.AddComponent<Probe>()->Label = label;
      original.SetActive(false);  // stands in for a template: only its copies are live
      _Templates.emplace_back(&original);
    }
  }
  Torvan::RandomSpawnerSC& Spawn(int count) {
    Engine::SceneObject& holder = GetScene().CreateObject("Spawner");
    // Switched off while it is being filled in, since the spawner works as soon as it goes live
    // and would otherwise not find its lists and count.
    holder.SetActive(false);
    auto* spawner = holder.AddComponent<Torvan::RandomSpawnerSC>();
    spawner->objectsToSpawn = _Templates;
    spawner->spawnPoints = _Points;
    spawner->numberOfObjectsToSpawn = count;
    holder.SetActive(true);  // created now
    return *spawner;
  }
  std::vector<Placement> Placements(const Torvan::RandomSpawnerSC& spawner) const {
    std::vector<Placement> out;
    for (const auto& copy : spawner.Spawned()) {
      Placement p{copy->GetComponent<Probe>()->Label};
      for (std::size_t i = 0; i < _Points.size(); ++i) {
        // Compared exactly: a copy has to have the point's own pose, not merely one close to it.
        const bool here = copy->GetTransform().Position() == _Points[i]->Position() &&
                          copy->GetTransform().Rotation() == _Points[i]->Rotation();
        if (here) p.Point = static_cast<int>(i);
      }
      out.push_back(p);
    }
    return out;
  }

  std::vector<Engine::Handle<Engine::Transform>> _Points;
  std::vector<Engine::Handle<Engine::SceneObject>> _Templates;
};

// Points and Templates say how many Build() makes, Count how many copies are asked for, and Placed
// how many have to result. Error is matched as the whole message.
struct CountCase {
  const char* Name;
  int Points;
  int Templates;
  int Count;
  const char* Error;  ///< "" when nothing is to be logged
  std::size_t Placed;
};

class RandomSpawnerSCCountTest : public RandomSpawnerSCTest, public testing::WithParamInterface<CountCase> {};

TEST_P(RandomSpawnerSCCountTest, PlacesOnlyWhenThereAreEnoughPointsAndTemplates) {
  const CountCase& c = GetParam();
  std::vector<std::string> templates;
  for (int i = 0; i < c.Templates; ++i) templates.push_back(fmt::format("T{}", i));  // not "T" + to_string: GCC 12 warns falsely (bug 105329)
  Build(c.Points, templates);
  Torvan::RandomSpawnerSC& spawner = Spawn(c.Count);
  EXPECT_EQ(spawner.Spawned().size(), c.Placed);
  if (std::string(c.Error).empty()) {
    EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  } else {
    ASSERT_EQ(_Log.Errors().size(), 1u);
    EXPECT_EQ(_Log.Errors().front(), c.Error);
  }
}

// Four points and three templates are both too few for five copies, and the message about points
// has to win, which fixes the order of the spawner's checks. A negative count behaves like zero:
// nothing is placed and nothing logged.
INSTANTIATE_TEST_SUITE_P(
    Counts, RandomSpawnerSCCountTest,
    testing::Values(CountCase{"AllFive", 5, 5, 5, "", 5}, CountCase{"NoneAsked", 5, 5, 0, "", 0},
                    CountCase{"NegativeCount", 3, 3, -2, "", 0},
                    CountCase{"FewerPointsWinsOverFewerTemplates", 4, 3, 5, "Yeterli spawn noktası yok!", 0},
                    CountCase{"FewerTemplates", 6, 4, 5, "Yeterli sayıda farklı obje yok!", 0},
                    CountCase{"SomeOfMany", 8, 6, 3, "", 3}),
    [](const testing::TestParamInfo<CountCase>& entry) { return std::string(entry.param.Name); });

TEST_F(RandomSpawnerSCTest, FiveOfFiveIsAPermutationAtThePointsPoses) {
  Build(5, {"T0", "T1", "T2", "T3", "T4"});
  const std::vector<Placement> placed = Placements(Spawn(5));
  ASSERT_EQ(placed.size(), 5u);
  std::vector<std::string> templates;
  std::vector<int> points;
  for (const Placement& p : placed) {
    templates.push_back(p.Template);
    points.push_back(p.Point);
  }
  // Order and pairing are random, so the lists are sorted separately. Each then has to hold every
  // entry exactly once, and a copy off all points would show up as -1.
  std::sort(templates.begin(), templates.end());
  std::sort(points.begin(), points.end());
  EXPECT_EQ(templates, (std::vector<std::string>{"T0", "T1", "T2", "T3", "T4"}));
  EXPECT_EQ(points, (std::vector<int>{0, 1, 2, 3, 4}));  // every copy stands exactly on one point
}

TEST_F(RandomSpawnerSCTest, DrawsAPointThenATemplateFromThoseLeftEachTime) {
  Build(5, {"T0", "T1", "T2", "T3", "T4"});
  // The spawner's generator and the test's own one have to start at the same place in the
  // sequence, so nothing may draw between this line and the spawning.
  RuntimeRef().GetRandom().SetSeed(11);
  const std::vector<Placement> placed = Placements(Spawn(3));
  Engine::Random draws(11);
  std::vector<int> points{0, 1, 2, 3, 4};
  std::vector<std::string> templates{"T0", "T1", "T2", "T3", "T4"};
  std::vector<Placement> expected;
  for (int i = 0; i < 3; ++i) {
    // The upper end is exclusive and shrinks from 5 to 4 to 3 as entries are taken. Point before
    // template matters, because swapping the two draws would give each the other's number.
    const int point = draws.Range(0, static_cast<int>(points.size()));
    const int object = draws.Range(0, static_cast<int>(templates.size()));
    expected.push_back({templates[object], points[point]});
    // Erasing keeps the rest in order, and the spawner has to do the same: after index 1 of 0, 1,
    // 2, 3, 4 is taken, index 1 means point 2. Filling the gap with the last entry would make it
    // point 4.
    points.erase(points.begin() + point);
    templates.erase(templates.begin() + object);
  }
  EXPECT_EQ(placed, expected);
}

TEST_F(RandomSpawnerSCTest, TheSameSeedPlacesTheSameWay) {
  Build(6, {"T0", "T1", "T2", "T3", "T4", "T5"});
  RuntimeRef().GetRandom().SetSeed(7);
  const std::vector<Placement> first = Placements(Spawn(4));
  RuntimeRef().GetRandom().SetSeed(7);
  const std::vector<Placement> second = Placements(Spawn(4));
  EXPECT_EQ(first, second);
  RuntimeRef().GetRandom().SetSeed(8);
  bool differs = false;
  // Another seed may give the same placement by chance, about 1 in 360 * 360 for four of six
  // points and templates. The seed isn't set again between runs, so each one draws afresh, and one
  // that differs is enough.
  for (int run = 0; run < 4 && !differs; ++run) differs = Placements(Spawn(4)) != first;
  EXPECT_TRUE(differs);
}

TEST_F(RandomSpawnerSCTest, AnEmptyTemplateEntryIsOneLineAndTheOthersArePlaced) {
  // All three entries are asked for below, so the empty one is drawn whatever the seed. The
  // message has to name its index in the full list, not among the entries left.
  Build(3, {"T0", "", "T2"});
  Torvan::RandomSpawnerSC& spawner = Spawn(3);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(_Log.Errors().front(), "[Spawner.RandomSpawnerSC] objectsToSpawn 1 is empty; nothing placed for it");
  std::vector<std::string> labels;
  for (const Placement& p : Placements(spawner)) labels.push_back(p.Template);
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"T0", "T2"}));
}

TEST_F(RandomSpawnerSCTest, ALevelFilePlacesCopiesOfItsTemplates) {
  WriteContent("templates/cone", R"({"type": "Template", "root": {"name": "Cone",
      "components": [{"type": "Probe", "Label": "cone"}]}})");
  WriteContent("templates/barrel", R"({"type": "Template", "root": {"name": "Barrel",
      "components": [{"type": "Probe", "Label": "barrel"}]}})");
  WriteContent("scenes", R"({"scenes": ["level"]})");
  // The spawner comes before the points it refers to, so loading has to resolve its references
  // before it places anything.
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"name": "Spawner", "components": [{"type": "RandomSpawnerSC",
         "objectsToSpawn": ["templates/cone", "templates/barrel"], "numberOfObjectsToSpawn": 2,
         "spawnPoints": ["/A", "/B"]}]},
      {"name": "A", "position": [5, 0, 0]},
      {"name": "B", "position": [-5, 0, 0]}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  RunFrames(1);
  const auto& journal = Probe::Journal();
  // One start for each label: the copies go live, the templates themselves don't.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "cone:start"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "barrel:start"), 1);
  ASSERT_NE(GetScene().Find("Cone"), nullptr);
  // The draw may send the cone to A at 5 or to B at -5, so only the distance is checked.
  EXPECT_EQ(std::abs(GetScene().Find("Cone")->GetTransform().Position().x), 5.0f);
}

}  // namespace
