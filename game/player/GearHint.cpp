/*
 * Shows a text hint while a manual car stands in neutral under throttle. Each frame tests the
 * car's state and adds up how long it has lasted; past Delay, the label on the same object is
 * enabled. Binding a vehicle starts over, hidden.
 */
#include "player/GearHint.h"

#include <algorithm>

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Time.h"
#include "Engine/UI/Graphic.h"
#include "player/KeyNames.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {
// Below this the car is standing, m/s; above it a gear is plainly working.
constexpr float StandingSpeed = 1;
}  // namespace

void GearHint::Reflect(Engine::FieldVisitor& v) {
  InitializePlayer::Reflect(v);
  v.Visit("Format", Format);
  v.Visit("Delay", Delay);
}

bool GearHint::Initialize(VehicleController* vehicle) {
  const bool bound = InitializePlayer::Initialize(vehicle);
  _HeldFor = 0;
  Show(false);
  return bound;
}

void GearHint::OnUpdate() {
  const CarController* car = Car();
  const bool stuck = car && !car->Gearbox.AutomaticGearBox && car->CurrentGear() == 0 &&
                     car->CurrentAcceleration() > 0.1f && car->CurrentSpeed() < StandingSpeed;
  // One frame that fails the test zeroes the time, so separate short spells never add up to Delay.
  _HeldFor = stuck ? _HeldFor + GetScene().GetRuntime().GetTime().DeltaTime : 0;
  const bool shown = stuck && _HeldFor >= std::max(Delay, 0.0f);
  if (shown != _Shown) Show(shown);
}

void GearHint::Show(bool shown) {
  auto* text = GetSceneObject().GetComponent<Engine::Text>();
  // _Shown stays unchanged here, so OnUpdate retries while the hint is due.
  if (!text) return;
  if (shown && !_Shown) {
    std::string unknown;
    text->Text = WithKeys(GetScene().GetRuntime().Bindings(), Format, unknown);
  }
  text->SetEnabled(shown);
  _Shown = shown;
}

}  // namespace Torvan
