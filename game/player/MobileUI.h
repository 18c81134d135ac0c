#pragma once
// The touch controls of the driving screen: one scene singleton holding every touch button, asked
// by the player's input whether the held ones are down.

#include <string>

#include "Engine/Scene/Handle.h"
#include "Engine/UI/Button.h"
#include "common/Singleton.h"
#include "player/CustomButton.h"

namespace Torvan {

/// Lives on the touch panel's canvas object. Held buttons are polled by UserInput; the click
/// buttons are wired by UserInput (lights, turn signals, reset, trailer), the camera (change
/// view) and GameController (repair, restart, next car).
///
/// First frame: shows its object on a mobile platform and hides it otherwise; the instance stays
/// registered either way. Unset buttons are named in one error line and read as released.
class MobileUI : public Singleton<MobileUI> {
 public:
  // ---- authored: held buttons ----
  Engine::Handle<CustomButton> LeftButton;          ///< steer full left while pressed
  Engine::Handle<CustomButton> RightButton;         ///< steer full right while pressed
  Engine::Handle<CustomButton> AccelerometrButton;  ///< full throttle while pressed
  Engine::Handle<CustomButton> BrakeButton;         ///< full brake / reverse while pressed
  Engine::Handle<CustomButton> BoostButton;         ///< boost while a pointer is inside
  Engine::Handle<CustomButton> HandBrakeButton;     ///< hand brake while pressed
  // ---- authored: click buttons ----
  Engine::Handle<Engine::Button> LeftTurnButton;      ///< left turn signal
  Engine::Handle<Engine::Button> RightTurnButton;     ///< right turn signal
  Engine::Handle<Engine::Button> AlarmButton;         ///< hazard lights
  Engine::Handle<Engine::Button> LightsButton;        ///< main lights on/off
  Engine::Handle<Engine::Button> TrailerButton;       ///< couple or release a trailer
  Engine::Handle<Engine::Button> RepairButton;        ///< rebuild the player's car
  Engine::Handle<Engine::Button> ChangeViewButton;    ///< next camera view
  Engine::Handle<Engine::Button> ResetCarButton;      ///< the vehicle's own reset
  Engine::Handle<Engine::Button> RestartSceneButton;  ///< reload the level
  Engine::Handle<Engine::Button> SelectNextCarButton; ///< switch to the next car

  // ---- class-wide pressed states; each false while no instance exists ----
  static bool LeftButtonPressed() { return IsPressed(&MobileUI::LeftButton); }
  static bool RightButtonPressed() { return IsPressed(&MobileUI::RightButton); }
  static bool AccelerometrButtonPressed() { return IsPressed(&MobileUI::AccelerometrButton); }
  static bool BrakeButtonPressed() { return IsPressed(&MobileUI::BrakeButton); }
  /// The pointer-inside flag, so sliding onto or off the button switches boost at once.
  static bool BoostButtonPressed();
  static bool HandBrakeButtonPressed() { return IsPressed(&MobileUI::HandBrakeButton); }

  void Reflect(Engine::FieldVisitor& v) override;
  /// A panel replaced within one frame (the player object rebuilt for another car) hands the
  /// instance over to the new one instead of the new one removing itself.
  void OnCreate() override;
  void OnStart() override;

  /// The names of the unset buttons, comma separated; empty when all sixteen are set.
  std::string MissingButtons() const;

 private:
  static bool IsPressed(Engine::Handle<CustomButton> MobileUI::*button);
};

}  // namespace Torvan
