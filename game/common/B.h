#pragma once
// Static access to the settings asset from anywhere in the game.

#include "Engine/Scene/Handle.h"
#include "common/AdsSettings.h"
#include "common/GameSettings.h"
#include "common/ResourcesSettings.h"
#include "common/Settings.h"

namespace Torvan {

class B {
 public:
  /// The "Settings" asset of the running engine, loaded on first use and cached; the cache
  /// refills itself once the asset is unloaded or the engine restarted. nullptr when there is
  /// no running engine or the asset cannot be loaded (one error line; a failed load is not
  /// retried by the asset store, so later calls stay quiet).
  static GameBalance::Settings* Settings();
  /// Settings()->GameSettings, or nullptr when either is absent.
  static GameBalance::GameSettings* GameSettings();
  /// Settings()->ResourcesSettings, or nullptr when either is absent.
  static GameBalance::ResourcesSettings* ResourcesSettings();
  /// Settings()->AdsSettings, or nullptr when either is absent.
  static GameBalance::AdsSettings* AdsSettings();

 private:
  static inline Engine::Handle<GameBalance::Settings> _Settings;
};

}  // namespace Torvan
