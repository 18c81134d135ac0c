#pragma once
// One full-screen advert placement: loads it and shows it.

#include <memory>
#include <string>

#include "Engine/Scene/Component.h"

namespace Torvan {

class InterstitialAdListener;

/// When created it picks the placement identifier for the running platform. LoadAd and ShowAd
/// write their log line and ask the advertising service; every outcome is only written to the
/// log, and a completed show loads the placement again so the next advert is ready.
///
/// The service's answers go to a listener the component shares with the service, so they are
/// still handled (and the placement reloaded) when the level that showed the advert has been
/// left in the meantime, as it always is after an advert button.
class InterstitialAd : public Engine::Component {
 public:
  // ---- authored ----
  std::string _androidAdUnitId = "Interstitial_Android";  ///< placement identifier on Android and other platforms
  std::string _iOsAdUnitId = "Interstitial_iOS";          ///< placement identifier on iOS

  InterstitialAd();
  ~InterstitialAd() override;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Picks the placement identifier for the running platform.
  void OnCreate() override;

  /// Logs "Loading Ad: " and the placement, then loads it.
  void LoadAd();
  /// Logs "Showing Ad: " and the placement, then shows it (a placement not loaded yet fails,
  /// which is only logged).
  void ShowAd();

  // ---- run-time state ----
  /// The placement identifier chosen for the running platform; chosen on first use when the
  /// component has not been created yet (an inactive object).
  const std::string& AdUnitId();

 private:
  std::shared_ptr<InterstitialAdListener> _Listener;
  bool _Chosen = false;
};

}  // namespace Torvan
