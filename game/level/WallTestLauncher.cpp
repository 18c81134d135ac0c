/*
 * Turns key presses, button clicks and the opening launch into one pending speed that the next
 * physics step applies to the car's body. Requests go through Launch, which checks the speed and
 * stores it in _PendingSpeed. OnPhysicsStep takes it out, lets CarryOut move the body and, only if
 * that worked, updates the last speed, the count and the label.
 */
#include "level/WallTestLauncher.h"

#include <cmath>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Input/Input.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "common/C.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

// Position here equals position in Speeds, so a tenth speed has no key but can still have a
// button.
constexpr Engine::Key SpeedKeys[] = {Engine::Key::Digit1, Engine::Key::Digit2, Engine::Key::Digit3,
                                     Engine::Key::Digit4, Engine::Key::Digit5, Engine::Key::Digit6,
                                     Engine::Key::Digit7, Engine::Key::Digit8, Engine::Key::Digit9};

// Infinity would pass the second test alone, hence isfinite. Zero is valid: the car is placed and
// left at rest.
bool IsSpeed(float kmh) { return std::isfinite(kmh) && kmh >= 0; }

}  // namespace

void WallTestLauncher::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Car", Car);
  v.Visit("LaunchPoint", LaunchPoint);
  v.Visit("Speeds", Speeds);
  v.Visit("SpeedButtons", SpeedButtons);
  v.Visit("FirstLaunchSpeed", FirstLaunchSpeed);
  v.Visit("SpeedText", SpeedText);
}

std::string WallTestLauncher::OnLoaded() {
  // The first bad entry ends the check, so one message comes back even if several speeds are
  // wrong.
  for (std::size_t i = 0; i < Speeds.size(); ++i) {
    if (!IsSpeed(Speeds[i])) return fmt::format("Speeds {}: {} km/h must be finite and at least 0", i, Speeds[i]);
  }
  if (!IsSpeed(FirstLaunchSpeed)) {
    return fmt::format("FirstLaunchSpeed: {} km/h must be finite and at least 0", FirstLaunchSpeed);
  }
  return {};
}

void WallTestLauncher::OnStart() {
  // Tied to this component, the listeners end with it.
  for (std::size_t i = 0; i < SpeedButtons.size() && i < Speeds.size(); ++i) {
    // Captures the index, not the speed, so a click uses the value Speeds holds at that moment.
    if (Engine::Button* button = SpeedButtons[i].Get()) button->OnClick.Add(*this, [this, i] { Launch(Speeds[i]); });
  }
  // Zero is tested here because Launch would accept it and move the car to LaunchPoint.
  if (FirstLaunchSpeed > 0) Launch(FirstLaunchSpeed);
}

void WallTestLauncher::OnUpdate() {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  for (std::size_t i = 0; i < Speeds.size() && i < std::size(SpeedKeys); ++i) {
    if (input.GetKeyDown(SpeedKeys[i])) Launch(Speeds[i]);
  }
}

void WallTestLauncher::Launch(float kmh) {
  if (!IsSpeed(kmh)) {
    Engine::Log::Error("[{}.WallTestLauncher] launch speed {} km/h must be finite and at least 0",
                       GetSceneObject().Name, kmh);
    return;
  }
  // There is one slot, so the latest request wins: 30 and then 90 before the next step gives a
  // single launch at 90.
  _PendingSpeed = kmh;
}

void WallTestLauncher::OnPhysicsStep() {
  if (_PendingSpeed < 0) return;
  const float kmh = _PendingSpeed;
  // Emptied before the attempt, so a failed launch is dropped instead of logging an error every
  // step. Negative can mean empty because Launch refuses such speeds.
  _PendingSpeed = -1;
  if (!CarryOut(kmh)) return;
  _LastLaunchSpeed = kmh;
  ++_LaunchCount;
  if (SpeedText) SpeedText->Text = fmt::format("Launch: {:.0f} km/h", kmh);
}

Engine::Rigidbody* WallTestLauncher::TargetCar() const {
  if (Car) return Car.Get();
  const GameController* controller = GameController::Instance();
  const CarController* car = controller ? controller->PlayerCar1() : nullptr;
  return car ? car->RB() : nullptr;
}

bool WallTestLauncher::CarryOut(float kmh) {
  Engine::Rigidbody* body = TargetCar();
  const Engine::Transform* point = LaunchPoint.Get();
  if (!body || !point) {
    Engine::Log::Error("[{}.WallTestLauncher] {}", GetSceneObject().Name,
                       body ? "Without LaunchPoint" : "No car to launch");
    return false;
  }
  body->SetPosition(point->Position());
  body->SetRotation(point->Rotation());
  body->SetAngularVelocity(glm::vec3(0));
  // Velocity is in m/s, so 90 km/h has to leave this division as 25.
  body->SetVelocity(point->Forward() * (kmh / C::KPHMult));
  // A car standing still is held by its tyres; let go, so the launch is not braked.
  for (Engine::WheelCollider* wheel : body->GetComponentsInChildren<Engine::WheelCollider>()) wheel->StopSpin();
  return true;
}

}  // namespace Torvan
