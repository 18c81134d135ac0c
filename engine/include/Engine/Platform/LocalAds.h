#pragma once
// The advertising provider that needs no network: its adverts are cards from the game's own
// content (promotions of another level or car).

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Platform/AdCard.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Scene/Handle.h"

namespace Engine {

/// How the local provider behaves. Out-of-range values are clamped when it is made.
struct LocalAdsSettings {
  /// Template whose root carries an AdCard; every placement shows it.
  std::string CardTemplate = "templates/ui/ad_card";
  float ClosableAfter = 3;   ///< s of real time, 0..60, before the player can close the card
  float LoadSeconds = 0.5f;  ///< s of real time, 0..10, that loading a placement takes

  void Reflect(FieldVisitor& visitor);
};

/// Initialises with any non-empty game identifier. A load needs the service initialised and a
/// non-empty placement; it takes LoadSeconds and fails (NoFill) when the card template cannot
/// be loaded or its root has no usable AdCard. A show needs that placement loaded (each load
/// is good for one show) and no card on screen; the card is made at the start of the next
/// frame as an object that survives scene loads, so the game may change level underneath. The
/// show starts as the card appears, a click on its promotion is a show click, and closing it
/// destroys the card and completes the show; a card destroyed by something else completes it
/// as Skipped.
class LocalAds final : public AdsProvider {
 public:
  explicit LocalAds(LocalAdsSettings settings = {});
  ~LocalAds() override;

  std::string_view Name() const override { return "Local"; }
  const LocalAdsSettings& Settings() const { return _Settings; }

  void Initialize(const std::string& gameId, bool testMode, std::shared_ptr<IAdsInitializationListener> listener) override;
  void Load(const std::string& placementId, std::shared_ptr<IAdsLoadListener> listener) override;
  void Show(const std::string& placementId, std::shared_ptr<IAdsShowListener> listener) override;
  void Update(const Time& time) override;

  bool Initialized() const { return _Initialized; }
  /// Whether `placementId` is loaded and not yet shown.
  bool IsLoaded(const std::string& placementId) const { return _Loaded.contains(placementId); }
  /// The card on screen; nullptr when none is.
  AdCard* ShownCard() const { return _Showing.Card.Get(); }

 private:
  struct PendingLoad {
    std::string PlacementId;
    std::shared_ptr<IAdsLoadListener> Listener;
    float SecondsLeft = 0;
  };
  struct ShowState {
    std::string PlacementId;
    std::shared_ptr<IAdsShowListener> Listener;
    Handle<AdCard> Card;
    bool Active = false;    ///< a show was accepted and has not completed
    bool CardMade = false;  ///< its card has been made
    Event<>::SubscriptionId ClosedListener = 0;
    Event<>::SubscriptionId ClickedListener = 0;
  };

  void FinishLoad(PendingLoad& load);
  /// The card template's AdCard, or why it cannot be used.
  const AdCard* CardTemplate(std::string& why) const;
  void MakeCard();
  void EndShow(AdsShowCompletion completion);
  void FailShow(const std::string& placementId, const std::shared_ptr<IAdsShowListener>& listener, AdsShowError error,
                std::string message);

  LocalAdsSettings _Settings;
  bool _Initialized = false;
  bool _TestMode = false;
  std::vector<PendingLoad> _Loading;
  std::set<std::string, std::less<>> _Loaded;
  ShowState _Showing;
};

}  // namespace Engine
