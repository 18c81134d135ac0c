#pragma once
// The advertising service as the game's components reach it: the provider the settings name
// and the running-platform test that picks identifiers.

#include "Engine/Platform/Ads.h"

namespace Torvan::AdsPlatform {

/// The engine reports an iPhone player: the iOS identifiers apply, else the Android ones.
bool IsIPhonePlayer();

/// The running engine's advertising service; nullptr without a running engine.
Engine::AdsService* Service();

/// Installs the provider AdsSettings names, unless one like it is installed already (so a
/// menu loaded again keeps the provider's state). Without settings (one error line from B) the
/// engine's default stays: every call fails with its reason.
void UseConfiguredProvider();

}  // namespace Torvan::AdsPlatform
