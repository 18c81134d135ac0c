// Lap counting, lap times and places of cars moved round a square lap.

#include <vector>

#include <gtest/gtest.h>

#include "game/ai/AIFixture.h"
#include "race/RaceProgress.h"

using Torvan::RaceEntry;
using Torvan::RaceProgress;

namespace {

class RaceProgressTest : public TorvanTest::AIDriverTest {
 protected:
  /// A closed 100 m square lap starting at the origin, going +z first.
  void Lap() {
    TorvanTest::MakePath(GetScene(), {{{0, 0, 0}}, {{0, 0, 100}}, {{100, 0, 100}}, {{100, 0, 0}}}, true);
  }
  static glm::vec3 OnLap(float along) {
    const float d = along - 400.0f * std::floor(along / 400.0f);
    if (d < 100) return {0, 0.5f, d};
    if (d < 200) return {d - 100, 0.5f, 100};
    if (d < 300) return {100, 0.5f, 300 - d};
    return {400 - d, 0.5f, 0};
  }
  RaceProgress& Race(int laps) {
    auto* race = GetScene().CreateObject("Race").AddComponent<RaceProgress>();
    race->Laps = laps;
    RunFrames(1);
    return *race;
  }
  /// Moves `car` from `from` to `to` m along the lap, `step` m per physics step.
  void Drive(Torvan::CarController& car, float from, float to, float step) {
    for (float at = from; step > 0 ? at <= to : at >= to; at += step) {
      car.RB()->SetPosition(OnLap(at));
      RunFrames(1);
    }
  }
};

TEST_F(RaceProgressTest, CountsLapsAtTheLineButNotTwiceWhenACarBacksOverIt) {
  Torvan::CarController& car = SpawnCar("hatchback", OnLap(-6));
  Lap();
  RaceProgress& race = Race(2);
  const RaceEntry* entry = race.EntryOf(car);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Crossings, 0) << "behind the line before the start";
  EXPECT_EQ(race.LapOf(*entry), 1);
  Drive(car, -6, 10, 2);
  EXPECT_EQ(entry->Crossings, 1);
  Drive(car, 10, -10, -2);  // backwards over the line and forwards again
  Drive(car, -10, 390, 4);
  EXPECT_EQ(entry->Crossings, 1);
  EXPECT_TRUE(entry->LapTimes.empty());
  Drive(car, 390, 420, 4);
  ASSERT_EQ(entry->LapTimes.size(), 1u);
  EXPECT_EQ(race.LapOf(*entry), 2);
  // From the first crossing: 5 steps on, 11 back, about 102 forwards to 400 m, 0.02 s each.
  EXPECT_NEAR(entry->LapTimes[0], 118 * 0.02f, 0.1f);
  Drive(car, 420, 810, 4);
  EXPECT_EQ(entry->FinishOrder, 1);
  EXPECT_EQ(race.Finishers(), 1);
  EXPECT_EQ(race.LapOf(*entry), 2);
}

TEST_F(RaceProgressTest, PlacesFollowLapsAndDistance) {
  Torvan::CarController& leader = SpawnCar("hatchback", OnLap(-6));
  Torvan::CarController& second = AddCar("sports", OnLap(-12), glm::quat(1, 0, 0, 0), 0);
  Lap();
  RaceProgress& race = Race(3);
  EXPECT_EQ(race.EntryOf(leader)->Position, 1);
  EXPECT_EQ(race.EntryOf(second)->Position, 2);
  Drive(second, -12, 30, 4);
  EXPECT_EQ(race.EntryOf(second)->Position, 1);
  EXPECT_EQ(race.EntryOf(leader)->Position, 2);
}

TEST_F(RaceProgressTest, WithoutAClosedPathItLogsAndStops) {
  SpawnCar("hatchback");
  RaceProgress& race = Race(3);
  EXPECT_FALSE(race.Enabled());
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(_Log.Errors()[0], "[Race] RaceProgress without a closed AIPath");
}

}  // namespace
