/*
 * Gives the advert components the current runtime's advertising service and brings its provider
 * into line with the settings.
 */
#include "level/AdsPlatform.h"

#include <memory>

#include "Engine/Platform/LocalAds.h"
#include "Engine/Platform/UnavailableAds.h"
#include "Engine/Runtime.h"
#include "common/B.h"

namespace Torvan::AdsPlatform {

bool IsIPhonePlayer() {
  const Engine::Runtime* runtime = Engine::Runtime::Current();
  return runtime && runtime->Settings().IPhonePlayer;
}

Engine::AdsService* Service() {
  Engine::Runtime* runtime = Engine::Runtime::Current();
  return runtime ? &runtime->Ads() : nullptr;
}

void UseConfiguredProvider() {
  Engine::AdsService* service = Service();
  const GameBalance::AdsSettings* settings = B::AdsSettings();
  if (!service || !settings) return;
  if (settings->Provider == GameBalance::AdsProvider::Local) {
    // Only the type is compared, so an installed LocalAds is not rebuilt when settings->Local
    // differs.
    if (!dynamic_cast<const Engine::LocalAds*>(&service->Provider())) {
      service->SetProvider(std::make_unique<Engine::LocalAds>(settings->Local));
    }
    return;
  }
  const auto* unavailable = dynamic_cast<const Engine::UnavailableAds*>(&service->Provider());
  // Every Provider value but Local ends here. The reason is compared too, so UnavailableAds with
  // another reason is replaced.
  if (!unavailable || unavailable->Reason() != settings->UnavailableReason) {
    service->SetProvider(std::make_unique<Engine::UnavailableAds>(settings->UnavailableReason));
  }
}

}  // namespace Torvan::AdsPlatform
