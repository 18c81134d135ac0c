/*
 * Checks how the advertising service starts: which game identifier and placement each platform
 * gets, what a completed start loads and what a failed one logs. The first test builds the advert
 * and its initializer by hand to control their fields; the second loads the fixture's menu scene.
 * Both rebuild the runtime for each case and then clear the log, because they compare its info
 * lines exactly.
 */
#include <string>

#include <gtest/gtest.h>

#include "Engine/Platform/Ads.h"
#include "Engine/Platform/LocalAds.h"
#include "game/level/AdsFixture.h"
#include "level/AdsInitializer.h"
#include "level/InterstitialAd.h"

namespace {

class AdsInitializerTest : public TorvanTest::AdsFlowTest {};

struct PlatformCase {
  const char* Name;
  bool IPhone;
  const char* SceneGameId;  // the initializer's own identifier for the platform, "" to take the settings'
  const char* GameId;
  const char* Placement;
};

TEST_F(AdsInitializerTest, ThePlatformPicksTheIdentifiersAndACompletedStartLoadsThePlacement) {
  const PlatformCase cases[] = {
      {"android from settings", false, "", "game-android", "Interstitial_Android"},
      {"iphone from settings", true, "", "game-ios", "Interstitial_iOS"},
      {"the scene's own wins", false, "scene-android", "scene-android", "Interstitial_Android"},
  };
  for (const PlatformCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteGame("Local", "game-android", c.IPhone);
    _Log.Clear();
    Engine::SceneObject& o = GetScene().CreateObject("Ads");
    auto* ad = o.AddComponent<Torvan::InterstitialAd>();
    Engine::SceneObject& starter = GetScene().CreateObject("Starter");
    // Inactive while the component is added, so its fields can be filled in before activation
    // starts the service with them.
    starter.SetActive(false);
    auto* start = starter.AddComponent<Torvan::AdsInitializer>();
    start->interstitialAd = ad;
    (c.IPhone ? start->_iOSGameId : start->_androidGameId) = c.SceneGameId;
    starter.SetActive(true);  // created now: it starts the service
    EXPECT_EQ(start->GameId(), c.GameId);
    EXPECT_EQ(ad->AdUnitId(), c.Placement);
    EXPECT_EQ(RuntimeRef().Ads().Provider().Name(), "Local");
    RunFrames(1);
    ASSERT_EQ(_Log.Infos().size(), 2u);
    EXPECT_EQ(_Log.Infos()[0], "Vantor Ads initialization complete.");
    EXPECT_EQ(_Log.Infos()[1], std::string("Loading Ad: ") + c.Placement);
  }
}

TEST_F(AdsInitializerTest, AFailedStartIsOneLineAndLoadsNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"Local", "Vantor Ads Initialization Failed: InvalidArgument - the game identifier is empty"},
      {"Unavailable", "Vantor Ads Initialization Failed: Unavailable - adverts are turned off in this build"},
  };
  for (const auto& [provider, line] : cases) {
    SCOPED_TRACE(provider);
    WriteGame(provider, "");
    _Log.Clear();
    Enter("menu");
    // Leaves time for a late load to show up: the whole list is compared, so a second line, such
    // as a placement being loaded, fails the test.
    RunSeconds(1);
    EXPECT_EQ(_Log.Infos(), std::vector<std::string>{line});
  }
}

}  // namespace
