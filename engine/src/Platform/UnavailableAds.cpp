/*
 * Answers each advert request with a failure that carries one stored reason. Initialize, Load and
 * Show do nothing without a listener; otherwise they hand Post a callback that reports the
 * failure.
 */
#include "Engine/Platform/UnavailableAds.h"

#include <utility>

namespace Engine {

UnavailableAds::UnavailableAds(std::string reason)
    : _Reason(reason.empty() ? std::string("adverts are not available") : std::move(reason)) {}

void UnavailableAds::Initialize(const std::string& /*gameId*/, bool /*testMode*/,
                                std::shared_ptr<IAdsInitializationListener> listener) {
  if (!listener) return;
  // The callback holds its own copy of the reason and does not capture this, so it can run without
  // reading this object.
  Post([listener, reason = _Reason] { listener->OnInitializationFailed(AdsInitializationError::Unavailable, reason); });
}

void UnavailableAds::Load(const std::string& placementId, std::shared_ptr<IAdsLoadListener> listener) {
  if (!listener) return;
  Post([listener, placementId, reason = _Reason] {
    listener->OnAdFailedToLoad(placementId, AdsLoadError::Unavailable, reason);
  });
}

void UnavailableAds::Show(const std::string& placementId, std::shared_ptr<IAdsShowListener> listener) {
  if (!listener) return;
  Post([listener, placementId, reason = _Reason] {
    listener->OnShowFailure(placementId, AdsShowError::Unavailable, reason);
  });
}

}  // namespace Engine
