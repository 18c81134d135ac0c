#include <string>

#include <gtest/gtest.h>

#include "Engine/Platform/AdCard.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Platform/LocalAds.h"
#include "game/level/AdsFixture.h"
#include "level/VantorAds.h"

namespace {

using Torvan::VantorAds;

class VantorAdsTest : public TorvanTest::AdsFlowTest {};

TEST_F(VantorAdsTest, TheThirdLevelStartOffersTheAdvertButtonsAndAnAdvertRestartCountsAgainFromOne) {
  WriteGame("Unavailable");
  Enter("menu");
  Enter("level");
  EXPECT_FALSE(OffersAdverts());
  Enter("level");
  EXPECT_FALSE(OffersAdverts());
  Enter("level");
  EXPECT_TRUE(OffersAdverts());
  EXPECT_EQ(VantorAds::reklamSayisi(), 3);

  Click(*Gate().restartBtnAds);  // the level reloads at the end of that frame
  RunFrames(1);
  EXPECT_EQ(VantorAds::reklamSayisi(), 1);
  EXPECT_FALSE(OffersAdverts());
  // The advert could not be shown, which is only logged; the level was left all the same.
  EXPECT_EQ(InfosContaining("Showing Ad: Interstitial_Android"), 1u);
  EXPECT_EQ(
      InfosContaining("Error showing Ad Unit Interstitial_Android: Unavailable - adverts are turned off in this build"),
      1u);

  // A third start left another way goes past 3: no advert buttons until an advert resets it.
  for (int start = 2; start <= 4; ++start) Enter("level");
  EXPECT_EQ(VantorAds::reklamSayisi(), 4);
  EXPECT_FALSE(OffersAdverts());
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(VantorAdsTest, AShowBeforeAnyAdvertHasLoadedIsLoggedAndTheMenuStillLoadsAtOnce) {
  WriteGame("Local");
  Enter("menu");  // the service starts, and its first advert takes half a second to load
  for (int start = 1; start <= 3; ++start) Enter("level");
  ASSERT_TRUE(OffersAdverts());
  Click(*Gate().menuBtnAds);
  EXPECT_EQ(RuntimeRef().ActiveSceneName(), "menu");
  EXPECT_EQ(VantorAds::reklamSayisi(), 0);
  EXPECT_EQ(InfosContaining("Showing Ad: Interstitial_Android"), 1u);
  RunFrames(1);
  EXPECT_EQ(
      InfosContaining(
          "Error showing Ad Unit Interstitial_Android: NotReady - placement \"Interstitial_Android\" is not loaded"),
      1u);
}

TEST_F(VantorAdsTest, TheLocalCardShowsOverTheReloadedLevelAndClosingItLoadsTheNextAdvert) {
  WriteGame("Local");
  Enter("menu");
  RunSeconds(1);  // initialised, then loaded
  auto& local = dynamic_cast<Engine::LocalAds&>(RuntimeRef().Ads().Provider());
  ASSERT_TRUE(local.IsLoaded("Interstitial_Android"));
  for (int start = 1; start <= 3; ++start) Enter("level");
  Click(*Gate().restartBtnAds);
  RunFrames(1);
  EXPECT_EQ(RuntimeRef().ActiveSceneName(), "level");
  EXPECT_EQ(VantorAds::reklamSayisi(), 1);
  Engine::AdCard* card = local.ShownCard();
  ASSERT_NE(card, nullptr) << "the card must survive the reload";
  EXPECT_TRUE(card->TestModeBadge->ActiveSelf());
  EXPECT_EQ(InfosContaining("Loading Ad: Interstitial_Android"), 1u);

  RunSeconds(3.1f);
  card->CloseButton->OnClick.Invoke();
  RunFrames(2);
  EXPECT_EQ(local.ShownCard(), nullptr);
  EXPECT_EQ(InfosContaining("Loading Ad: Interstitial_Android"), 2u) << "a completed show loads the next advert";
  RunSeconds(1);
  EXPECT_TRUE(local.IsLoaded("Interstitial_Android"));
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

}  // namespace
