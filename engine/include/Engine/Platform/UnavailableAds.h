#pragma once
// The advertising provider of builds without adverts, and of tests of the failure paths.

#include <string>

#include "Engine/Platform/Ads.h"

namespace Engine {

/// Fails every call with the error kind Unavailable and its reason as the message, delivered
/// like any other callback (at the start of a later frame).
class UnavailableAds final : public AdsProvider {
 public:
  /// `reason`: the message of every failure; empty reads as "adverts are not available".
  explicit UnavailableAds(std::string reason);

  std::string_view Name() const override { return "Unavailable"; }
  const std::string& Reason() const { return _Reason; }

  void Initialize(const std::string& gameId, bool testMode, std::shared_ptr<IAdsInitializationListener> listener) override;
  void Load(const std::string& placementId, std::shared_ptr<IAdsLoadListener> listener) override;
  void Show(const std::string& placementId, std::shared_ptr<IAdsShowListener> listener) override;

 private:
  std::string _Reason;
};

}  // namespace Engine
