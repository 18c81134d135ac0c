#pragma once
// The player's driver: samples keyboard, gamepad, touch buttons and the pointer every frame and
// offers the car its six driver values; fires the one-shot car commands.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "common/Action.h"
#include "player/InitializePlayer.h"
#include "vehicles/CarLightTypes.h"
#include "vehicles/ICarControl.h"

namespace Engine {
class Button;
}

namespace Torvan {

class CarLighting;
class MobileUI;

/// A per-player part. Initialize installs it as the car's driver. Each frame, in this order:
/// steering smoothing (towards the previous frame's target), the view drag, the pedals from
/// "Vertical", the steering target from "Horizontal", "Pitch", and, with a car, the "NextGear",
/// "PrevGear", "ConnectTrailer", "ResetCar" and "ChangeView" edges and the "HandBrake" and
/// "Boost" levels, then, with a car lighting, the "SwitchLights", "LeftTurn", "RightTurn" and
/// "AlarmTurn" edges (also the panel's light buttons). Touch buttons read as released while no touch panel exists.
///
/// Screen positions here are pixels with the origin at the bottom-left corner, y up.
class UserInput : public InitializePlayer, public ICarControl {
 public:
  // ---- authored ----
  /// Steering units per second with which Horizontal follows its target, >= 0.
  float HorizontalChangeSpeed = 10;
  /// Multiplier from pointer motion in pixels to ViewDelta.
  float CameraRotateSensitivity = 1;

  // ---- events ----
  /// The "ChangeView" button went down; the camera subscribes its next view.
  Action<> OnChangeViewAction;

  /// Every live UserInput, in creation order. Nothing reads it; kept for tools.
  static const std::vector<Engine::Handle<UserInput>>& Inputs() { return _Inputs; }

  void Reflect(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  /// Replaces the base's first frame: a UserInput never binds TargetVehicle by itself.
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  /// The base binding; then, with a car, installs itself as the car's driver, unless the first
  /// driver component on the car's object follows a path (the computer keeps driving it while
  /// the player's input is still sampled). Returns IsInitialized.
  bool Initialize(VehicleController* car) override;

  // ---- ICarControl ----
  float Acceleration() const override { return _Acceleration; }    ///< 0..1
  float BrakeReverse() const override { return _BrakeReverse; }    ///< 0..1
  float Horizontal() const override { return _Horizontal; }        ///< smoothed steering, -1..1
  float Pitch() const override { return _Pitch; }                  ///< the raw "Pitch" axis
  bool HandBrake() const override { return _HandBrake; }
  bool Boost() const override { return _Boost; }

  // ---- view drag ----
  /// Pointer (mouse or dragging finger) position of the previous sample, px.
  glm::vec2 PrevMousePos() const { return _PrevMousePos; }
  /// Pointer motion since the previous sample × CameraRotateSensitivity, px.
  glm::vec2 ViewDelta() const { return _ViewDelta; }
  /// The player is dragging the view.
  bool ManualCameraRotation() const { return _ManualCameraRotation; }
  /// Unsmoothed steering target read this frame, -1..1.
  float TargetHorizontal() const { return _TargetHorizontal; }
  /// Finger id of the touch dragging the view (mobile only).
  std::int32_t FingerIDRotateCamera() const { return _FingerIDRotateCamera; }

 protected:
  /// Held states of the touch panel's buttons; all false without a panel.
  struct TouchButtons {
    bool Left = false;
    bool Right = false;
    bool Accelerator = false;
    bool Brake = false;
    bool Boost = false;  ///< a pointer is inside the boost button
    bool HandBrake = false;
  };
  /// The touch panel's buttons this frame, from MobileUI's pressed states.
  virtual TouchButtons ReadTouchButtons() const;

  void SetPitch(float pitch) { _Pitch = pitch; }

 private:
  void SmoothSteering(float dt);
  void DragViewMobile();
  void StartDragMobile();
  void DragViewDesktop();
  void SampleDriving(const TouchButtons& touch);
  void SampleCarCommands(const TouchButtons& touch);
  void SampleLightCommands();
  void OnLeftTurn();
  void OnRightTurn();
  void OnAlarm();
  void TurnsEnable(TurnsStates state);
  /// A light button of the panel and the listener this component added to it (0: none).
  struct LightButton {
    Engine::Button* Button;
    Engine::Event<>::SubscriptionId& Listener;
  };
  std::array<LightButton, 4> LightButtons(const MobileUI& panel);
  void WireLightButtons(const MobileUI& panel);
  void WirePanelButtons();
  void UnwirePanelButtons();
  /// True when a UI widget takes pointers at `position` (px, y up).
  bool IsPointerOverUIObject(glm::vec2 position) const;
  /// A window position (px, origin top-left, y down) as this component's screen position.
  glm::vec2 ToScreen(glm::vec2 windowPixels) const;

  float _Horizontal = 0;
  float _Acceleration = 0;
  float _BrakeReverse = 0;
  float _Pitch = 0;
  bool _HandBrake = false;
  bool _Boost = false;
  glm::vec2 _PrevMousePos{0};
  glm::vec2 _ViewDelta{0};
  bool _ManualCameraRotation = false;
  float _TargetHorizontal = 0;
  std::int32_t _FingerIDRotateCamera = 0;
  /// Raised when the component is destroyed; nothing subscribes yet.
  Action<> OnDestroyAction;
  /// The touch panel wired on the first frame and the listeners added to its buttons.
  Engine::Handle<MobileUI> _WiredPanel;
  Engine::Event<>::SubscriptionId _ResetCarListener = 0;
  Engine::Event<>::SubscriptionId _TrailerListener = 0;
  Engine::Event<>::SubscriptionId _LightsListener = 0;
  Engine::Event<>::SubscriptionId _LeftTurnListener = 0;
  Engine::Event<>::SubscriptionId _RightTurnListener = 0;
  Engine::Event<>::SubscriptionId _AlarmListener = 0;
  /// The car's lighting, found at initialisation; light commands are ignored without one.
  Engine::Handle<CarLighting> _CarLighting;

  static inline std::vector<Engine::Handle<UserInput>> _Inputs;
};

}  // namespace Torvan
