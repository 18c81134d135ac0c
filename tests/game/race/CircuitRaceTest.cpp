// Race drivers on the circuit: whole laps at a steady pace on the road, overtaking in the field,
// and the same race from the same start.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitFixture.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Graphic.h"

namespace {

class CircuitRaceTest : public TorvanTest::CircuitTest {
 protected:
  /// Names of the racers ordered by their place in the race.
  std::vector<std::string> Order() const {
    std::vector<const Torvan::RaceEntry*> entries;
    for (const TorvanTest::RacerRecord& racer : _Racers) entries.push_back(_Race->EntryOf(*racer.Driver->Car()));
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->Position < b->Position; });
    std::vector<std::string> names;
    for (const Torvan::RaceEntry* entry : entries) names.push_back(entry->Car->GetSceneObject().Name);
    return names;
  }
};

/// One car of each template, alone on the circuit: the pace is its own, not the traffic's. Two
/// whole laps after the start keep the run short.
class CircuitLapTest : public CircuitRaceTest, public testing::WithParamInterface<const char*> {};

TEST_P(CircuitLapTest, ARacerLapsAtASteadyPaceWithoutLeavingTheRoad) {
  Open({GetParam()});
  ASSERT_EQ(_Racers.size(), 1u);
  const TorvanTest::RacerRecord& racer = _Racers.front();
  const Torvan::RaceEntry* entry = _Race->EntryOf(*racer.Driver->Car());
  ASSERT_NE(entry, nullptr);
  for (int second = 0; second < 300 && entry->LapTimes.size() < 2; ++second) Race(1);
  ASSERT_EQ(entry->LapTimes.size(), 2u) << "two whole laps within five minutes";
  const auto [fastest, slowest] = std::minmax_element(entry->LapTimes.begin(), entry->LapTimes.end());
  EXPECT_LT((*slowest - *fastest) / *fastest, 0.10f) << *fastest << " s and " << *slowest << " s";
  EXPECT_LE(racer.Resets, 1);
  EXPECT_LT(racer.LongestOffRoom, 2.0f) << "off the asphalt beside the side room for long";
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Templates, CircuitLapTest, testing::Values("Racer1", "Racer2", "Racer3"),
                         [](const auto& entry) { return std::string(entry.param); });

TEST_F(CircuitRaceTest, TheFieldRacesCleanlyWithPlacesChangingAndThePlayerLastOnScreen) {
  Open();
  ASSERT_EQ(_Racers.size(), 7u);
  const std::vector<std::string> grid = Order();
  bool overtaken = false;
  for (int second = 0; second < 60; ++second) {
    Race(1);
    overtaken = overtaken || Order() != grid;
  }
  EXPECT_TRUE(overtaken) << "no computer car changed places with another";
  for (const TorvanTest::RacerRecord& racer : _Racers) {
    const std::string& name = racer.Driver->GetSceneObject().Name;
    EXPECT_LE(racer.Resets, 1) << name;
    EXPECT_LT(racer.LongestOffRoom, 2.0f) << name;
    EXPECT_GT(_Race->EntryOf(*racer.Driver->Car())->Progress, 1000.0f) << name << " is still racing";
  }
  Engine::SceneObject* lap = GetScene().Find("/Canvas/Lap");
  Engine::SceneObject* place = GetScene().Find("/Canvas/Position");
  ASSERT_TRUE(lap && place);
  EXPECT_EQ(lap->GetComponent<Engine::Text>()->Text, "Lap 1/3");
  EXPECT_EQ(place->GetComponent<Engine::Text>()->Text, "Position 8/8") << "the idle player is last";
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(CircuitRaceTest, TheSameStartGivesTheSameRace) {
  Open();
  RunSeconds(60);
  const std::uint64_t first = RuntimeRef().Physics().StateHash();
  _Racers.clear();
  Open();
  RunSeconds(60);
  EXPECT_EQ(RuntimeRef().Physics().StateHash(), first);
}

}  // namespace
