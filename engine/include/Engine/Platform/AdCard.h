#pragma once
// The full-screen card the local advertising provider shows: a promotion from content that the
// player can close after a few seconds.

#include <string>

#include "Engine/Core/Event.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"

namespace Engine {

/// On the root of a card template (a Canvas drawn over everything, with a full-screen image that
/// keeps pointers from the level below). Its clock is real time, so a paused or slowed game does
/// not hold the card up. The close button stays not interactable until ClosableAfter seconds
/// have passed; its click then raises OnClosed once. Like a full-screen advert taking a phone
/// over, the card holds the game still (time scale 0) while it is up, and gives back the time
/// scale the game last had (a level loaded under the card sets its own) when it closes or goes.
class AdCard final : public Component {
 public:
  // ---- authored ----
  /// Closes the card once it may be closed; required (a card without one cannot be shown).
  Handle<Button> CloseButton;
  /// Shows the seconds left before the card can be closed, then CloseText; optional.
  Handle<Text> CloseLabel;
  /// The promotion itself: a click on it is reported as a click on the advert; optional.
  Handle<Button> PromotionButton;
  /// Shown only when the service was started in test mode; optional.
  Handle<SceneObject> TestModeBadge;
  std::string CloseText = "Close";         ///< the close label once closable
  std::string CountdownText = "Close in";  ///< followed by the whole seconds left
  bool PausesGame = true;                  ///< holds the game's time scale at 0 while up

  /// Run-time: the card was closed by the player (once). Not authored.
  Event<> OnClosed;
  /// Run-time: the promotion was clicked. Not authored.
  Event<> OnClicked;

  void Reflect(FieldVisitor& visitor) override;
  /// The missing CloseButton, "" when it is set.
  std::string OnLoaded() override;
  void OnStart() override;
  /// Counts real time, and makes the card closable when its time has come.
  void OnUpdate() override;
  /// Gives the game its time scale back if the card still holds it.
  void OnDestroy() override;

  /// Sets how long the card must be seen (s of real time, 0..60; out of range is clamped) and
  /// whether it is a test advert. Called by the provider right after it shows the card.
  void Open(float closableAfter, bool testMode);

  // ---- run-time state ----
  /// s of real time the card has been shown.
  float SecondsShown() const { return _SecondsShown; }
  bool Closable() const { return _SecondsShown >= _ClosableAfter; }
  bool Closed() const { return _Closed; }
  /// The card holds the game's time scale at 0.
  bool Pausing() const { return _Pausing; }

 private:
  void Refresh();
  void Close();
  void HoldGame();
  void ReleaseGame();

  float _ClosableAfter = 3;
  float _SecondsShown = 0;
  bool _Closed = false;
  bool _Wired = false;
  bool _Pausing = false;
  float _ResumeScale = 1;  // the game's time scale to give back
};

}  // namespace Engine
