/*
 * Takes the runtime's advertising service through initialising, loading and showing, and compares
 * what its listener hears with expected strings. The fixture installs a provider in the service,
 * and a shared recorder passed along with the calls turns callbacks into lines of text. Outcomes
 * arrive while frames run and not inside the call, so a test makes its calls, runs frames or
 * seconds, and then reads the recorder. A show needs a load before it, and both need the service
 * initialised.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "Engine/Platform/AdCard.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Platform/LocalAds.h"
#include "Engine/Platform/UnavailableAds.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

/// Writes down every callback as "what:placement:detail".
class Recorder final : public IAdsInitializationListener, public IAdsLoadListener, public IAdsShowListener {
 public:
  // In order of arrival. The last test compares the whole list, so an extra or a swapped callback
  // fails it.
  std::vector<std::string> Heard;

  void OnInitializationComplete() override { Heard.push_back("initialised"); }
  void OnInitializationFailed(AdsInitializationError error, const std::string& message) override {
    Heard.push_back(fmt::format("init failed:{}:{}", AdsEnumName(error), message));
  }
  void OnAdLoaded(const std::string& id) override { Heard.push_back("loaded:" + id); }
  void OnAdFailedToLoad(const std::string& id, AdsLoadError error, const std::string& message) override {
    // The id goes in as it is, so an empty placement leaves two colons side by side, as in "load
    // failed::InvalidPlacement:".
    Heard.push_back(fmt::format("load failed:{}:{}:{}", id, AdsEnumName(error), message));
  }
  void OnShowFailure(const std::string& id, AdsShowError error, const std::string& message) override {
    Heard.push_back(fmt::format("show failed:{}:{}:{}", id, AdsEnumName(error), message));
  }
  void OnShowStart(const std::string& id) override { Heard.push_back("start:" + id); }
  void OnShowClick(const std::string& id) override { Heard.push_back("click:" + id); }
  void OnShowComplete(const std::string& id, AdsShowCompletion completion) override {
    Heard.push_back(fmt::format("complete:{}:{}", id, AdsEnumName(completion)));
  }

  /// The last callback, or "" when none came.
  std::string Last() const { return Heard.empty() ? "" : Heard.back(); }
};

class AdsServiceTest : public TorvanTest::SceneTest {
 protected:
  // Takes the reference before the provider moves into the service. Moving the pointer leaves the
  // LocalAds object where it is, so the reference holds for as long as the service keeps that
  // provider.
  LocalAds& UseLocal(LocalAdsSettings settings = {}) {
    auto provider = std::make_unique<LocalAds>(std::move(settings));
    LocalAds& local = *provider;
    RuntimeRef().Ads().SetProvider(std::move(provider));
    return local;
  }
  AdsService& Ads() { return RuntimeRef().Ads(); }

  std::shared_ptr<Recorder> _Heard = std::make_shared<Recorder>();
};

TEST_F(AdsServiceTest, TheLocalCardShowsAfterALoadClosesAfterItsSecondsOfRealTimeAndCompletes) {
  RestartOnRepositoryContent();
  LocalAds& local = UseLocal();
  Ads().Initialize("game", true, _Heard);
  EXPECT_TRUE(_Heard->Heard.empty()) << "an outcome must never arrive inside the call";
  RunFrames(1);
  EXPECT_EQ(_Heard->Last(), "initialised");
  Ads().Load("P", _Heard);
  // No load time is set here: the checks place the default between 0.4 and about 0.6 s after the
  // call.
  RunSeconds(0.4f);
  EXPECT_EQ(_Heard->Last(), "initialised");
  RunSeconds(0.2f);
  EXPECT_EQ(_Heard->Last(), "loaded:P");

  Ads().Show("P", _Heard);
  RunFrames(1);
  AdCard* card = local.ShownCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(_Heard->Last(), "start:P");
  EXPECT_FLOAT_EQ(RuntimeRef().GetTime().TimeScale, 0.0f) << "the card holds the game still";
  EXPECT_TRUE(card->GetSceneObject().Persistent());
  EXPECT_TRUE(card->TestModeBadge->ActiveSelf());
  card->PromotionButton->OnClick.Invoke();
  RunFrames(1);
  EXPECT_EQ(_Heard->Last(), "click:P");

  RunSeconds(2.9f);  // real time: the game's standing clock does not hold the card up
  EXPECT_FALSE(card->CloseButton->Interactable);
  // About 0.1 s of the wait is left, yet the label says 1: the seconds are rounded up. The further
  // 0.2 s below passes the end of the wait.
  EXPECT_EQ(card->CloseLabel->Text, "Close in 1");
  // `card` is read again below, so this press must leave it standing.
  card->CloseButton->OnClick.Invoke();  // too early: nothing happens
  RunSeconds(0.2f);
  EXPECT_TRUE(card->CloseButton->Interactable);
  EXPECT_EQ(card->CloseLabel->Text, "Close");
  card->CloseButton->OnClick.Invoke();
  RunFrames(1);
  // The card is gone after that frame, so from here on the checks ask the provider and the scene
  // and leave `card` alone.
  EXPECT_EQ(local.ShownCard(), nullptr);
  EXPECT_EQ(_Heard->Last(), "complete:P:Completed");
  EXPECT_EQ(GetScene().FindObjectOfType<AdCard>(), nullptr);
  EXPECT_FLOAT_EQ(RuntimeRef().GetTime().TimeScale, 1.0f) << "and gives it back once closed";

  Ads().Show("P", _Heard);  // a load is good for one show
  RunFrames(1);
  EXPECT_EQ(_Heard->Last(), "show failed:P:NotReady:placement \"P\" is not loaded");
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

struct RefusalCase {
  const char* Name;
  bool Initialise;
  const char* GameId;
  // "load empty" is understood too, for a load with an empty placement.
  const char* Call;  // "load", "show" or "show twice"
  // Compared as a prefix, so "load failed:P:NoFill:" accepts whatever message follows it.
  const char* Expected;
};

TEST_F(AdsServiceTest, TheLocalProviderRefusesWhatItCannotDoWithAReason) {
  const RefusalCase cases[] = {
      {"empty game id", true, "", "", "init failed:InvalidArgument:the game identifier is empty"},
      {"load first", false, "", "load", "load failed:P:NotInitialized:the service is not initialised"},
      {"show first", false, "", "show", "show failed:P:NotInitialized:the service is not initialised"},
      {"empty placement", true, "game", "load empty", "load failed::InvalidPlacement:the placement identifier is empty"},
      {"no card", true, "game", "load", "load failed:P:NoFill:"},
      {"one at a time", true, "game", "show twice", "show failed:P:AlreadyShowing:another advert is on screen"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string name = c.Name;
    // Being refused as second needs a first card that can really be shown, while "no card" gets
    // its NoFill from the template being absent.
    if (name == "one at a time") {
      RestartOnRepositoryContent();
    } else {
      Restart();  // a scratch folder: no card template
    }
    UseLocal({.LoadSeconds = 0});
    _Heard = std::make_shared<Recorder>();
    // No frame runs between this and the load below, yet "no card" expects NoFill and not
    // NotInitialized: the service counts as initialised before its callback is heard.
    if (c.Initialise) Ads().Initialize(c.GameId, false, _Heard);
    const std::string call = c.Call;
    if (call == "load") Ads().Load("P", _Heard);
    if (call == "load empty") Ads().Load("", _Heard);
    if (call == "show") Ads().Show("P", _Heard);
    if (call == "show twice") {
      Ads().Load("P", _Heard);
      RunFrames(1);
      Ads().Show("P", _Heard);
      // The first show has not had a frame yet and must already count as on screen.
      Ads().Show("P", _Heard);
    }
    RunFrames(2);
    const auto& heard = _Heard->Heard;
    // Successes such as "initialised" or "loaded:P" may stand in the list as well, so one matching
    // entry is enough.
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const std::string& h) { return h.starts_with(c.Expected); }))
        << fmt::format("{}", fmt::join(heard, " | "));
  }
}

TEST_F(AdsServiceTest, WithoutAProviderOrWithTheUnavailableOneEveryCallFailsWithItsReason) {
  // The first text is the service's own, given when nothing was set since the restart; the second
  // goes into UnavailableAds and must come back unchanged in the messages.
  for (const char* reason : {"no advertising provider is set", "adverts are turned off in this build"}) {
    SCOPED_TRACE(reason);
    Restart();
    if (std::string(reason) != "no advertising provider is set")
      Ads().SetProvider(std::make_unique<UnavailableAds>(reason));
    _Heard = std::make_shared<Recorder>();
    Ads().Initialize("game", true, _Heard);
    Ads().Load("P", _Heard);
    Ads().Show("P", _Heard);
    Ads().Show("Q", nullptr);  // no listener: nobody to tell
    RunFrames(1);
    // Equal lists mean these three lines in the order of the calls, and nothing about "Q".
    EXPECT_EQ(_Heard->Heard, (std::vector<std::string>{fmt::format("init failed:Unavailable:{}", reason),
                                                       fmt::format("load failed:P:Unavailable:{}", reason),
                                                       fmt::format("show failed:P:Unavailable:{}", reason)}));
    EXPECT_EQ(Ads().PendingCallbacks(), 0u);
  }
}

}  // namespace
