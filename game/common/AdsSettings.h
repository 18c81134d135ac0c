#pragma once
// How the game reaches the advertising service: which provider, and the game's identifiers.

#include <string>

#include "Engine/Data/Asset.h"
#include "Engine/Platform/LocalAds.h"

namespace Torvan::GameBalance {

/// Which advertising provider the game installs when the service is started.
enum class AdsProvider { Local, Unavailable };

}  // namespace Torvan::GameBalance

namespace Engine {
template <>
struct EnumTraits<Torvan::GameBalance::AdsProvider> {
  static constexpr EnumMember Members[] = {{"Local", 0}, {"Unavailable", 1}};
};
}  // namespace Engine

namespace Torvan::GameBalance {

class AdsSettings : public Engine::Asset {
 public:
  /// Local: promotion cards from content; Unavailable: every call fails with UnavailableReason
  /// (builds without adverts).
  AdsProvider Provider = AdsProvider::Local;
  /// The game's identifier with the advertising service on Android and every non-iOS platform;
  /// used where the scene's AdsInitializer leaves its own empty.
  std::string AndroidGameId;
  /// The same on iOS.
  std::string IOSGameId;
  /// The message of every failure of the Unavailable provider.
  std::string UnavailableReason = "adverts are turned off in this build";
  /// The Local provider's card and timings.
  Engine::LocalAdsSettings Local;

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan::GameBalance
