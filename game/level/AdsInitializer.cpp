/*
 * Picks the game identifier for the running platform and starts the advertising service with it.
 * Creation runs the whole sequence: provider, identifier, then Initialize. The outcome goes to a
 * separate listener, which loads the placement on success.
 */
#include "level/AdsInitializer.h"

#include <memory>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Ads.h"
#include "common/B.h"
#include "level/AdsPlatform.h"

namespace Torvan {

namespace {

/// Hears how initialisation ended; loads the placement the initializer names if it is still there.
class InitializationListener final : public Engine::IAdsInitializationListener {
 public:
  explicit InitializationListener(Engine::Handle<InterstitialAd> ad) : _Ad(std::move(ad)) {}

  void OnInitializationComplete() override {
    Engine::Log::Info("Vantor Ads initialization complete.");
    if (InterstitialAd* ad = _Ad.Get()) ad->LoadAd();
  }
  void OnInitializationFailed(Engine::AdsInitializationError error, const std::string& message) override {
    Engine::Log::Info("Vantor Ads Initialization Failed: {} - {}", Engine::AdsEnumName(error), message);
  }

 private:
  Engine::Handle<InterstitialAd> _Ad;
};

}  // namespace

void AdsInitializer::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("_androidGameId", _androidGameId);
  v.Visit("_iOSGameId", _iOSGameId);
  v.Visit("_testMode", _testMode);
  v.Visit("interstitialAd", interstitialAd);
}

void AdsInitializer::OnCreate() { InitializeAds(); }

void AdsInitializer::InitializeAds() {
  // Comes before Initialize so that the call reaches the provider the settings name.
  AdsPlatform::UseConfiguredProvider();
  const bool iPhone = AdsPlatform::IsIPhonePlayer();
  _gameId = iPhone ? _iOSGameId : _androidGameId;
  // An authored identifier wins; the settings only fill an empty one. An empty _androidGameId
  // takes AndroidGameId even when _iOSGameId is set. Without settings, the empty identifier is
  // still passed to Initialize.
  if (_gameId.empty()) {
    if (const GameBalance::AdsSettings* settings = B::AdsSettings())
      _gameId = iPhone ? settings->IOSGameId : settings->AndroidGameId;
  }
  if (Engine::AdsService* service = AdsPlatform::Service()) {
    service->Initialize(_gameId, _testMode, std::make_shared<InitializationListener>(interstitialAd));
  }
}

}  // namespace Torvan
