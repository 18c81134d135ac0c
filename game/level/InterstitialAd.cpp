/*
 * Keeps one placement identifier in a shared listener and requests loads and shows for it.
 * InterstitialAd picks the identifier and calls the listener, which passes itself to the service
 * with each request and receives the answers. A completed show leads back to Load without going
 * through the component.
 */
#include "level/InterstitialAd.h"

#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Ads.h"
#include "level/AdsPlatform.h"

namespace Torvan {

/// Loads and shows one placement and writes down what the service answers.
class InterstitialAdListener final : public Engine::IAdsLoadListener,
                                     public Engine::IAdsShowListener,
                                     public std::enable_shared_from_this<InterstitialAdListener> {
 public:
  std::string _adUnitId;

  void Load() {
    // Logged before the service is looked up, so the line appears even without a runtime, when
    // nothing is loaded.
    Engine::Log::Info("Loading Ad: " + _adUnitId);
    if (Engine::AdsService* service = AdsPlatform::Service()) service->Load(_adUnitId, shared_from_this());
  }
  void Show() {
    Engine::Log::Info("Showing Ad: " + _adUnitId);
    if (Engine::AdsService* service = AdsPlatform::Service()) service->Show(_adUnitId, shared_from_this());
  }

  void OnAdLoaded(const std::string& /*placementId*/) override {}
  void OnAdFailedToLoad(const std::string& placementId, Engine::AdsLoadError error, const std::string& message) override {
    Engine::Log::Info("Error loading Ad Unit: {} - {} - {}", placementId, Engine::AdsEnumName(error), message);
  }
  void OnShowFailure(const std::string& placementId, Engine::AdsShowError error, const std::string& message) override {
    Engine::Log::Info("Error showing Ad Unit {}: {} - {}", placementId, Engine::AdsEnumName(error), message);
  }
  void OnShowStart(const std::string& /*placementId*/) override {}
  void OnShowClick(const std::string& /*placementId*/) override {}
  // The completion value is ignored: whichever it is, the placement is requested again. A show
  // reported to OnShowFailure is not followed by a reload.
  void OnShowComplete(const std::string& /*placementId*/, Engine::AdsShowCompletion /*completion*/) override { Load(); }
};

// The listener must be owned by a shared_ptr, because Load and Show call shared_from_this().
InterstitialAd::InterstitialAd() : _Listener(std::make_shared<InterstitialAdListener>()) {}
InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("_androidAdUnitId", _androidAdUnitId);
  v.Visit("_iOsAdUnitId", _iOsAdUnitId);
}

void InterstitialAd::OnCreate() {
  _Listener->_adUnitId = AdsPlatform::IsIPhonePlayer() ? _iOsAdUnitId : _androidAdUnitId;
  _Chosen = true;
}

const std::string& InterstitialAd::AdUnitId() {
  if (!_Chosen) OnCreate();
  return _Listener->_adUnitId;
}

void InterstitialAd::LoadAd() {
  // Called for its side effect: before OnCreate has run, the listener's identifier is still empty.
  AdUnitId();
  _Listener->Load();
}

void InterstitialAd::ShowAd() {
  AdUnitId();
  _Listener->Show();
}

}  // namespace Torvan
