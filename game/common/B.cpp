/*
 * Loads the settings asset on demand, keeps a handle to it and serves its parts from there. The
 * part getters go through Settings(), so whichever runs first triggers the load. The player's
 * stored unit system is written into the asset right after loading, so a reload restores it too.
 */
#include "common/B.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Preferences.h"
#include "Engine/Runtime.h"
#include "common/GameSettings.h"

namespace Torvan {

GameBalance::Settings* B::Settings() {
  if (_Settings) return _Settings.Get();
  Engine::Runtime* runtime = Engine::Runtime::Current();
  if (!runtime) {
    Engine::Log::Error("B: no running engine to load \"Settings\" from");
    return nullptr;
  }
  _Settings = runtime->Assets().Load<GameBalance::Settings>("Settings");
  if (GameBalance::GameSettings* game = _Settings ? _Settings->GameSettings.Get() : nullptr) {
    const std::int32_t stored = runtime->GetPreferences().GetInt(GameBalance::MeasurementSystemPreference, -1);
    // Other values, including the -1 for a missing key, keep the asset's own unit.
    if (stored == 0 || stored == 1) game->EnumMeasurementSystem = static_cast<MeasurementSystem>(stored);
  }
  return _Settings.Get();
}

GameBalance::GameSettings* B::GameSettings() {
  GameBalance::Settings* settings = Settings();
  return settings ? settings->GameSettings.Get() : nullptr;
}

GameBalance::AdsSettings* B::AdsSettings() {
  GameBalance::Settings* settings = Settings();
  return settings ? settings->AdsSettings.Get() : nullptr;
}

GameBalance::ResourcesSettings* B::ResourcesSettings() {
  GameBalance::Settings* settings = Settings();
  return settings ? settings->ResourcesSettings.Get() : nullptr;
}

}  // namespace Torvan
