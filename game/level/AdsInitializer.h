#pragma once
// Starts the advertising service when the game's first scene is created.

#include <string>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "level/InterstitialAd.h"

namespace Torvan {

/// When created it installs the provider the settings name (AdsSettings) and initialises the
/// service with the game identifier of the running platform. Once that completes it logs
/// "Vantor Ads initialization complete." and loads interstitialAd; a failure is one log line
/// and nothing is loaded.
class AdsInitializer : public Engine::Component {
 public:
  // ---- authored ----
  /// The game's identifier with the advertising service on Android (and every platform but
  /// iOS); empty takes AdsSettings.AndroidGameId.
  std::string _androidGameId;
  /// The same on iOS; empty takes AdsSettings.IOSGameId.
  std::string _iOSGameId;
  /// Ask the service for test adverts.
  bool _testMode = true;
  /// The placement loaded once the service is ready; optional.
  Engine::Handle<InterstitialAd> interstitialAd;

  void Reflect(Engine::FieldVisitor& v) override;
  /// InitializeAds().
  void OnCreate() override;

  /// Picks the game identifier for the running platform and initialises the service with it and
  /// _testMode.
  void InitializeAds();

  // ---- run-time state ----
  /// The identifier chosen for the running platform; empty before InitializeAds.
  const std::string& GameId() const { return _gameId; }

 private:
  std::string _gameId;
};

}  // namespace Torvan
