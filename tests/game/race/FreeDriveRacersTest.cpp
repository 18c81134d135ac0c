// The race drivers that keep the free-drive level busy.

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "ai/RaceAIControl.h"

namespace {

class FreeDriveRacersTest : public TorvanTest::SceneTest {};

TEST_F(FreeDriveRacersTest, EachLapsTheLoopWithoutBeingReset) {
  RestartOnRepositoryContent();
  ASSERT_TRUE(RuntimeRef().LoadScene("freedrive"));
  // The drivers find their cars on the first frame, and Car() is used below to bind the reset
  // event.
  RunFrames(1);
  const std::vector<Torvan::RaceAIControl*> drivers = GetScene().FindObjectsOfType<Torvan::RaceAIControl>();
  ASSERT_EQ(drivers.size(), 3u);
  std::vector<float> start;
  // One counter shared by all three drivers, so a single reset of any car fails the test.
  int resets = 0;
  for (Torvan::RaceAIControl* driver : drivers) {
    ASSERT_TRUE(driver->Enabled());
    start.push_back(driver->ProgressDistance());
    driver->Car()->ResetVehicleAction.Add([&resets] { ++resets; });
  }
  RunSeconds(70);
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    // Progress has to keep growing past the line for this to hold: on a 1000 m path, a driver
    // starting at 40 must get beyond 1040.
    EXPECT_GT(drivers[i]->ProgressDistance() - start[i], drivers[i]->AIPath->Length())
        << drivers[i]->GetSceneObject().Name << " did not lap in 70 s";
  }
  EXPECT_EQ(resets, 0);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

}  // namespace
