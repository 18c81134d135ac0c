/*
 * Plays adverts from a local card template instead of an advertising network. Load queues a timed
 * entry; Update counts it down and FinishLoad marks the placement as loaded if the template is
 * usable. Show uses up that mark and fills _Showing, and the next Update makes the card. The show
 * ends through the card's OnClosed or when Update finds the card gone. Listeners are answered
 * through Post, not from inside the call that caused the answer.
 */
#include "Engine/Platform/LocalAds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "Engine/Data/Asset.h"
#include "Engine/Data/AssetStore.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

// Infinity gives lo, not hi, and so does NaN.
float Held(float value, float lo, float hi) { return std::isfinite(value) ? std::clamp(value, lo, hi) : lo; }

constexpr const char* NotInitialized = "the service is not initialised";
constexpr const char* NoPlacement = "the placement identifier is empty";

}  // namespace

void LocalAdsSettings::Reflect(FieldVisitor& v) {
  v.Visit("CardTemplate", CardTemplate);
  v.Visit("ClosableAfter", ClosableAfter);
  v.Visit("LoadSeconds", LoadSeconds);
}

LocalAds::LocalAds(LocalAdsSettings settings) : _Settings(std::move(settings)) {
  _Settings.ClosableAfter = Held(_Settings.ClosableAfter, 0, 60);
  _Settings.LoadSeconds = Held(_Settings.LoadSeconds, 0, 10);
}

LocalAds::~LocalAds() {
  // The card's handlers point back here: take the card down with the provider.
  if (AdCard* card = _Showing.Card.Get()) {
    // Both handlers capture this, so they are removed before the card is destroyed. The show's
    // listener gets no completion on this path.
    card->OnClosed.Remove(_Showing.ClosedListener);
    card->OnClicked.Remove(_Showing.ClickedListener);
    card->GetScene().Destroy(card->GetSceneObject());
  }
}

void LocalAds::Initialize(const std::string& gameId, bool testMode, std::shared_ptr<IAdsInitializationListener> listener) {
  // A refused call changes no state: an earlier successful initialisation stays in force.
  const bool accepted = !gameId.empty();
  if (accepted) {
    _Initialized = true;
    _TestMode = testMode;
  }
  if (!listener) return;
  // The lambda holds its own share of the listener and does not capture this, so it does not
  // depend on the provider still existing when it runs.
  Post([listener, accepted] {
    if (accepted) {
      listener->OnInitializationComplete();
    } else {
      listener->OnInitializationFailed(AdsInitializationError::InvalidArgument, "the game identifier is empty");
    }
  });
}

void LocalAds::Load(const std::string& placementId, std::shared_ptr<IAdsLoadListener> listener) {
  if (!_Initialized || placementId.empty()) {
    const AdsLoadError error = _Initialized ? AdsLoadError::InvalidPlacement : AdsLoadError::NotInitialized;
    const char* why = _Initialized ? NoPlacement : NotInitialized;
    if (listener) Post([listener, placementId, error, why] { listener->OnAdFailedToLoad(placementId, error, why); });
    return;
  }
  // Each call gets its own entry and its own answer, even for a placement already loading or
  // loaded. The loaded mark does not add up, though: two loads finished before a Show still allow
  // one Show.
  _Loading.push_back({placementId, std::move(listener), _Settings.LoadSeconds});
}

void LocalAds::Show(const std::string& placementId, std::shared_ptr<IAdsShowListener> listener) {
  if (!_Initialized) return FailShow(placementId, listener, AdsShowError::NotInitialized, NotInitialized);
  if (placementId.empty()) return FailShow(placementId, listener, AdsShowError::InvalidPlacement, NoPlacement);
  // Tested before the loaded mark, so a refusal here leaves a loaded placement ready for later.
  if (_Showing.Active)
    return FailShow(placementId, listener, AdsShowError::AlreadyShowing, "another advert is on screen");
  if (!_Loaded.contains(placementId)) {
    return FailShow(placementId, listener, AdsShowError::NotReady,
                    fmt::format("placement \"{}\" is not loaded", placementId));
  }
  // The load is spent now, even if making the card fails later; another Show needs a new Load.
  _Loaded.erase(placementId);
  _Showing = {placementId, std::move(listener), {}, true, false};
}

void LocalAds::Update(const Time& time) {
  // Unscaled time keeps loads running while the game is paused. With LoadSeconds at 1 and frames
  // of 0.4 s, 0.6 and 0.2 remain, and the third Update finishes the load.
  for (PendingLoad& load : _Loading) load.SecondsLeft -= time.UnscaledDeltaTime;
  // Finished loads leave the list before they are reported: a listener may load again at once.
  std::vector<PendingLoad> done;
  for (auto it = _Loading.begin(); it != _Loading.end();) {
    if (it->SecondsLeft > 0) {
      ++it;
      continue;
    }
    done.push_back(std::move(*it));
    it = _Loading.erase(it);
  }
  for (PendingLoad& load : done) FinishLoad(load);
  // CardMade tells a card not made yet from one that was made and has since vanished without
  // OnClosed. The second case ends as Skipped; otherwise Active would stay set and block later
  // shows.
  if (_Showing.Active && !_Showing.CardMade) {
    MakeCard();
  } else if (_Showing.Active && !_Showing.Card) {
    EndShow(AdsShowCompletion::Skipped);
  }
}

void LocalAds::FinishLoad(PendingLoad& load) {
  std::string why;
  // The template is checked at load time, so a bad one is reported as NoFill before the game tries
  // to show it.
  const bool usable = CardTemplate(why) != nullptr;
  if (usable) _Loaded.insert(load.PlacementId);
  if (!load.Listener) return;
  Post([listener = load.Listener, placementId = load.PlacementId, usable, why] {
    if (usable) {
      listener->OnAdLoaded(placementId);
    } else {
      listener->OnAdFailedToLoad(placementId, AdsLoadError::NoFill, why);
    }
  });
}

// Returns the AdCard on the template's own root, to be cloned and not shown itself. On null, why
// holds the reason, with the asset store's error preferred to the general message.
const AdCard* LocalAds::CardTemplate(std::string& why) const {
  Runtime* runtime = GetRuntime();
  if (!runtime) {
    why = "the provider is not installed";
    return nullptr;
  }
  std::string error;
  const auto* card = dynamic_cast<const Template*>(runtime->Assets().Load(_Settings.CardTemplate, &error));
  const AdCard* root = card && card->Root() ? card->Root()->GetComponent<AdCard>() : nullptr;
  if (!root || !root->CloseButton) {
    why = !error.empty() ? error
                         : fmt::format("the card template \"{}\" has no AdCard with a CloseButton at its root",
                                       _Settings.CardTemplate);
    return nullptr;
  }
  return root;
}

void LocalAds::MakeCard() {
  std::string why;
  const AdCard* original = CardTemplate(why);
  // A non-null original means CardTemplate found a runtime, so GetRuntime needs no second check
  // here.
  SceneObject* clone = original ? GetRuntime()->GetScene().Instantiate(original->GetSceneObject()) : nullptr;
  AdCard* card = clone ? clone->GetComponent<AdCard>() : nullptr;
  if (!card) {
    // FailShow copies the placement and listener into its callback, so _Showing may be cleared
    // straight after. Clearing it also stops Update from trying again every frame.
    FailShow(_Showing.PlacementId, _Showing.Listener, AdsShowError::InternalError,
             why.empty() ? "the card could not be made" : why);
    _Showing = {};
    return;
  }
  clone->MarkPersistent();  // the game may load another level while the card is up
  card->Open(_Settings.ClosableAfter, _TestMode);
  _Showing.ClosedListener = card->OnClosed.Add(*card, [this] { EndShow(AdsShowCompletion::Completed); });
  _Showing.ClickedListener = card->OnClicked.Add(*card, [this] {
    // The listener and placement are copied at the click, because EndShow may clear _Showing
    // before the callback runs.
    if (auto listener = _Showing.Listener) Post([listener, id = _Showing.PlacementId] { listener->OnShowClick(id); });
  });
  _Showing.Card = card;
  _Showing.CardMade = true;
  if (auto listener = _Showing.Listener) Post([listener, id = _Showing.PlacementId] { listener->OnShowStart(id); });
}

// Ends the show for both outcomes. _Showing is reset last because the listener, placement and card
// are read from it first; the reset clears Active, which lets the next Show in.
void LocalAds::EndShow(AdsShowCompletion completion) {
  if (auto listener = _Showing.Listener) {
    Post([listener, id = _Showing.PlacementId, completion] { listener->OnShowComplete(id, completion); });
  }
  if (AdCard* card = _Showing.Card.Get()) card->GetScene().Destroy(card->GetSceneObject());
  _Showing = {};
}

// Leaves _Showing alone, so refusing a second Show does not disturb the advert on screen.
void LocalAds::FailShow(const std::string& placementId, const std::shared_ptr<IAdsShowListener>& listener,
                        AdsShowError error, std::string message) {
  if (!listener) return;
  Post([listener, placementId, error, message = std::move(message)] {
    listener->OnShowFailure(placementId, error, message);
  });
}

}  // namespace Engine
