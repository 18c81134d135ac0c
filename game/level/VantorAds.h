#pragma once
// The advert gate of a level's end-of-run screen: every third level start, the restart and
// menu buttons are swapped for variants that show an advert before leaving.

#include <cstdint>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/SceneObject.h"
#include "level/InterstitialAd.h"

namespace Torvan {

/// On its first frame it shows the plain buttons, counts the level start and, on exactly the
/// third since the last advert, shows the advert buttons instead. It wires the Buttons of
/// restartBtnAds and menuBtnAds to restartWithsAdsMethods and menuWithAdsMethod; what the plain
/// buttons do is authored elsewhere. Put it on an object that is active when the level starts,
/// or it counts only when it first shows.
///
/// The count (reklamSayisi) lives for the whole run and is not stored: it is kept on an object
/// that survives scene loads. Leaving a third start some other way (the game controller's
/// restart) takes the count past 3, and no advert buttons appear until an advert button resets it.
class VantorAds : public Engine::Component {
 public:
  /// The scene menuWithAdsMethod loads.
  static constexpr const char* MenuScene = "menu";
  /// The level start that offers the advert buttons.
  static constexpr std::int32_t AdvertStart = 3;

  // ---- authored ----
  /// The placement shown by the advert buttons; without it they leave at once (one error line).
  Engine::Handle<InterstitialAd> adloader;
  Engine::Handle<Engine::SceneObject> restartBtn;     ///< the plain restart button
  Engine::Handle<Engine::SceneObject> menuBtn;        ///< the plain menu button
  Engine::Handle<Engine::SceneObject> restartBtnAds;  ///< restart after an advert; its Button is wired here
  Engine::Handle<Engine::SceneObject> menuBtnAds;     ///< menu after an advert; its Button is wired here

  void Reflect(Engine::FieldVisitor& v) override;
  /// Shows the buttons for this start and counts it.
  void OnStart() override;

  /// Shows the advert, resets the count and reloads the active level (at the end of the frame),
  /// whether or not an advert could be shown.
  void restartWithsAdsMethods();
  /// Shows the advert, resets the count and loads the scene "menu".
  void menuWithAdsMethod();

  /// Level starts since the last advert in this run; 0 before the first.
  static std::int32_t reklamSayisi();

 private:
  void ShowAdvertAndResetCount();
  void WireButton(const Engine::SceneObject* target, const char* field, void (VantorAds::*method)());
};

}  // namespace Torvan
