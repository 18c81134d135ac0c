/*
 * Turns keyboard, pad, mouse and touch input into the driver values a car reads through
 * ICarControl, and into direct calls for one-shot commands. Initialize has to run before the first
 * frame if the panel's buttons are to work: OnStart wires them only when a car is bound, and the
 * light buttons only when its lighting was found. After that OnUpdate samples held state every
 * frame, while panel clicks arrive through listeners that call the same car and lighting methods.
 * OnDestroy takes those listeners off again.
 */
#include "player/UserInput.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Engine/Input/Input.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "ai/PositioningAIControl.h"
#include "Engine/UI/UiEventSystem.h"
#include "common/ActionExtentions.h"
#include "player/GameController.h"
#include "player/MobileUI.h"
#include "vehicles/CarController.h"
#include "vehicles/CarLighting.h"

namespace Torvan {

void UserInput::Reflect(Engine::FieldVisitor& v) {
  InitializePlayer::Reflect(v);
  v.Visit("HorizontalChangeSpeed", HorizontalChangeSpeed);
  v.Visit("CameraRotateSensitivity", CameraRotateSensitivity);
}

void UserInput::OnCreate() {
  // The list is shared by all instances, so handles whose component is gone are dropped before
  // this one is added.
  std::erase_if(_Inputs, [](const auto& input) { return !input; });
  _Inputs.emplace_back(this);
}

void UserInput::OnStart() { WirePanelButtons(); }

void UserInput::OnDestroy() {
  std::erase_if(_Inputs, [this](const auto& input) { return !input || input.Get() == this; });
  ActionExtentions::SafeInvoke(OnDestroyAction);
  UnwirePanelButtons();
}

void UserInput::WirePanelButtons() {
  MobileUI* panel = MobileUI::Instance();
  if (!panel || !Car()) return;
  // Remembered so that unwiring goes to the panel that holds the listeners, even if
  // MobileUI::Instance() has become another one by then.
  _WiredPanel = panel;
  WireLightButtons(*panel);
  if (panel->ResetCarButton) {
    _ResetCarListener = panel->ResetCarButton->OnClick.Add(*this, [this] {
      if (Vehicle()) Vehicle()->ResetVehicle();
    });
  }
  if (panel->TrailerButton) {
    _TrailerListener = panel->TrailerButton->OnClick.Add(*this, [this] {
      if (Car()) Car()->TryConnectDisconnectTrailer();
    });
  }
}

void UserInput::UnwirePanelButtons() {
  MobileUI* panel = _WiredPanel.Get();
  if (!panel) return;
  if (panel->ResetCarButton) panel->ResetCarButton->OnClick.Remove(_ResetCarListener);
  if (panel->TrailerButton) panel->TrailerButton->OnClick.Remove(_TrailerListener);
  for (LightButton& button : LightButtons(*panel)) {
    if (button.Button && button.Listener) button.Button->OnClick.Remove(button.Listener);
    // Listener refers to this component's own member, so this resets the stored id and not a copy.
    button.Listener = 0;
  }
  _WiredPanel = nullptr;
}

UserInput::TouchButtons UserInput::ReadTouchButtons() const {
  return {.Left = MobileUI::LeftButtonPressed(),
          .Right = MobileUI::RightButtonPressed(),
          .Accelerator = MobileUI::AccelerometrButtonPressed(),
          .Brake = MobileUI::BrakeButtonPressed(),
          .Boost = MobileUI::BoostButtonPressed(),
          .HandBrake = MobileUI::HandBrakeButtonPressed()};
}

bool UserInput::Initialize(VehicleController* car) {
  InitializePlayer::Initialize(car);
  // A vehicle that is not a car still counts as bound: the result is true, but no lighting is
  // looked up and no driver installed.
  if (!Car()) return IsInitialized();
  _CarLighting = Car()->GetComponent<CarLighting>();
  // A car driven by a path-following computer driver keeps it; any other driver is replaced by
  // the player.
  for (const auto& component : Car()->GetSceneObject().Components()) {
    if (dynamic_cast<ICarControl*>(component.get()) == nullptr) continue;
    if (dynamic_cast<PositioningAIControl*>(component.get()) != nullptr) return IsInitialized();
    // The first driver component settles it; a PositioningAIControl listed after another driver
    // does not keep the car.
    break;
  }
  Car()->SetCarControl(this);
  return IsInitialized();
}

void UserInput::OnUpdate() {
  SmoothSteering(GetScene().GetRuntime().GetTime().DeltaTime);
  if (Torvan::GameController::IsMobilePlatform()) {
    if (_ManualCameraRotation) {
      DragViewMobile();
    } else {
      StartDragMobile();
    }
  } else {
    DragViewDesktop();
  }
  const TouchButtons touch = ReadTouchButtons();
  SampleDriving(touch);
  if (Car()) SampleCarCommands(touch);
  if (_CarLighting) SampleLightCommands();
}

// Moves at a constant rate and lands exactly on the target, never past it. At speed 10 and a dt of
// 0.025 s the step is 0.25, so going from 0 to 1 takes four frames.
void UserInput::SmoothSteering(float dt) {
  const float difference = _TargetHorizontal - _Horizontal;
  const float step = dt * HorizontalChangeSpeed;
  if (std::abs(difference) <= step) {
    _Horizontal = _TargetHorizontal;
  } else {
    _Horizontal += difference > 0 ? step : -step;
  }
}

void UserInput::DragViewMobile() {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  if (input.TouchCount() == 0) {
    _ManualCameraRotation = false;
    return;
  }
  for (const Engine::Touch& touch : input.Touches()) {
    // Other fingers, such as one on a pedal button, do not move the view.
    if (touch.FingerId != _FingerIDRotateCamera) continue;
    const glm::vec2 position = ToScreen(touch.Position);
    _ViewDelta = (position - _PrevMousePos) * CameraRotateSensitivity;
    _PrevMousePos = position;
    return;
  }
  _ManualCameraRotation = false;  // the finger was lifted; the last delta stays
}

void UserInput::StartDragMobile() {
  for (const Engine::Touch& touch : GetScene().GetRuntime().GetInput().Touches()) {
    if (touch.Phase != Engine::TouchPhase::Began) continue;
    const glm::vec2 position = ToScreen(touch.Position);
    // A touch that lands on a widget belongs to the widget; no later touch starts a drag then.
    if (IsPointerOverUIObject(position)) return;
    _ManualCameraRotation = true;
    _FingerIDRotateCamera = touch.FingerId;
    // Starting from a zero delta and the touch-down point keeps the view from jumping by the
    // distance to where the last drag ended.
    _ViewDelta = glm::vec2(0);
    _PrevMousePos = position;
    return;
  }
}

void UserInput::DragViewDesktop() {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  _ManualCameraRotation = input.GetMouseButton(Engine::MouseButton::Left);
  const glm::vec2 position = ToScreen(input.MousePosition());
  // Worked out whether or not the button is held, so the previous position is fresh when a press
  // begins. At sensitivity 1, a move from (100, 200) to (110, 195) gives (10, -5).
  _ViewDelta = (position - _PrevMousePos) * CameraRotateSensitivity;
  _PrevMousePos = position;
}

void UserInput::SampleDriving(const TouchButtons& touch) {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  const float vertical = input.GetAxis("Vertical");
  // One axis serves both pedals, split by sign: 0.6 gives throttle 0.6 and brake 0, -0.4 gives
  // throttle 0 and brake 0.4. A touch button overrides only its own pedal, so both can be at 1
  // together.
  _Acceleration = touch.Accelerator ? 1.0f : std::clamp(vertical, 0.0f, 1.0f);
  _BrakeReverse = touch.Brake ? 1.0f : std::abs(std::clamp(vertical, -1.0f, 0.0f));
  // Left wins when both steering buttons are pressed, and either one overrides the axis.
  if (touch.Left) {
    _TargetHorizontal = -1;
  } else if (touch.Right) {
    _TargetHorizontal = 1;
  } else {
    _TargetHorizontal = input.GetAxis("Horizontal");
  }
  SetPitch(input.GetAxis("Pitch"));
}

void UserInput::SampleCarCommands(const TouchButtons& touch) {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  // Needs a bound car; OnUpdate calls this only while there is one.
  CarController& car = *Car();
  if (input.GetButtonDown("NextGear")) car.NextGear();
  if (input.GetButtonDown("PrevGear")) car.PrevGear();
  if (input.GetButtonDown("ConnectTrailer")) car.TryConnectDisconnectTrailer();
  if (input.GetButtonDown("ResetCar") && Vehicle()) Vehicle()->ResetVehicle();
  if (input.GetButtonDown("ChangeView")) ActionExtentions::SafeInvoke(OnChangeViewAction);
  // Without a car this method is skipped, so the hand brake and boost keep their last values.
  _HandBrake = input.GetButton("HandBrake") || touch.HandBrake;
  _Boost = input.GetButton("Boost") || touch.Boost;
}

void UserInput::SampleLightCommands() {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  if (input.GetButtonDown("SwitchLights")) _CarLighting->SwitchMainLights();
  if (input.GetButtonDown("LeftTurn")) OnLeftTurn();
  if (input.GetButtonDown("RightTurn")) OnRightTurn();
  if (input.GetButtonDown("AlarmTurn")) OnAlarm();
}

void UserInput::OnLeftTurn() { TurnsEnable(TurnsStates::Left); }
void UserInput::OnRightTurn() { TurnsEnable(TurnsStates::Right); }
void UserInput::OnAlarm() { TurnsEnable(TurnsStates::Alarm); }

void UserInput::TurnsEnable(TurnsStates state) {
  // Checked again here because panel clicks arrive outside OnUpdate's own test, when the lighting
  // may already be gone.
  if (CarLighting* lighting = _CarLighting.Get()) lighting->TurnsEnable(state);
}

// Pairs each light button with a reference to the member holding its listener id. The order
// (lights, left, right, alarm) has to match the handlers in WireLightButtons, which are matched by
// index.
std::array<UserInput::LightButton, 4> UserInput::LightButtons(const MobileUI& panel) {
  return {LightButton{panel.LightsButton.Get(), _LightsListener}, LightButton{panel.LeftTurnButton.Get(), _LeftTurnListener},
          LightButton{panel.RightTurnButton.Get(), _RightTurnListener}, LightButton{panel.AlarmButton.Get(), _AlarmListener}};
}

void UserInput::WireLightButtons(const MobileUI& panel) {
  if (!_CarLighting) return;
  const std::array<std::function<void()>, 4> handlers = {
      [this] {
        if (CarLighting* lighting = _CarLighting.Get()) lighting->SwitchMainLights();
      },
      [this] { OnLeftTurn(); }, [this] { OnRightTurn(); }, [this] { OnAlarm(); }};
  std::array<LightButton, 4> buttons = LightButtons(panel);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].Button) buttons[i].Listener = buttons[i].Button->OnClick.Add(*this, handlers[i]);
  }
}

bool UserInput::IsPointerOverUIObject(glm::vec2 position) const {
  Engine::UiEventSystem& ui = GetScene().GetRuntime().Ui();
  // Undoes the flip made by ToScreen, because the UI is asked in y-down coordinates: on a screen
  // 1080 high, window y 100 becomes 980 there and 100 again here.
  return ui.IsPointerOverUi({position.x, ui.ScreenSize().y - position.y});
}

glm::vec2 UserInput::ToScreen(glm::vec2 windowPixels) const {
  return {windowPixels.x, GetScene().GetRuntime().Ui().ScreenSize().y - windowPixels.y};
}

}  // namespace Torvan
