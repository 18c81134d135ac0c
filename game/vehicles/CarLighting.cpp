/*
 * Switches a vehicle's lamps set by set and hands each command down a chain of coupled lightings.
 * OnStart fills the sets and binds the car; after that OnUpdate watches the brake, and the car's
 * gear event drives the reversing lamps. Main, brake and reverse commands share SetActive, while
 * turn signals go through TurnsEnable, which runs Blink as a routine over _ActiveTurns.
 */
#include "vehicles/CarLighting.h"

#include "Engine/Core/Log.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "common/ActionExtentions.h"
#include "vehicles/CarController.h"
#include "vehicles/LightObject.h"

namespace Torvan {

void CarLighting::Reflect(Engine::FieldVisitor& v) {
  v.Visit("TurnsSwitchHalfRepeatTime", TurnsSwitchHalfRepeatTime);
  v.Visit("MainLights", MainLights);
  v.Visit("LeftTurnLights", LeftTurnLights);
  v.Visit("RightTurnLights", RightTurnLights);
  v.Visit("BrakeLights", BrakeLights);
  v.Visit("ReverseLights", ReverseLights);
}

// Returns the set itself, so OnStart can append to it. Main and any value outside the enum end at
// MainLights.
std::vector<Engine::Handle<LightObject>>& CarLighting::ListOf(CarLightType type) {
  switch (type) {
    case CarLightType::Brake: return BrakeLights;
    case CarLightType::TurnLeft: return LeftTurnLights;
    case CarLightType::TurnRight: return RightTurnLights;
    case CarLightType::Reverse: return ReverseLights;
    case CarLightType::Main: break;
  }
  return MainLights;
}

void CarLighting::OnStart() {
  for (LightObject* light : GetComponentsInChildren<LightObject>()) ListOf(light->CarLightType).emplace_back(light);
  SetCar(GetComponent<CarController>());
  // Runs after the collecting loop, so authored and found lamps are both prepared.
  for (const auto* list : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights}) {
    InitSoftSwitches(*list);
  }
}

CarController* CarLighting::Car() const { return _Car.Get(); }

void CarLighting::SetCar(CarController* car) {
  // The old subscription goes first, because the Add below overwrites its only id. The previous
  // car's gear changes no longer arrive, so its reversing lamps are put out here.
  if (CarController* previous = _Car.Get()) {
    previous->OnChangeGearAction.Remove(_GearSubscription);
    _GearSubscription = 0;
    SetActiveReverse(false);
  }
  _Car = car;
  if (car) _GearSubscription = car->OnChangeGearAction.Add(*this, [this](std::int32_t gear) { OnChangeGear(gear); });
}

void CarLighting::SetAdditionalLighting(CarLighting* lighting) {
  // Walks the chain from the new lighting onwards. If a truck already leads to a trailer, giving
  // the truck to that trailer meets the trailer on the second step and is refused; otherwise
  // commands would circle without end.
  for (const CarLighting* l = lighting; l; l = l->AdditionalLighting()) {
    if (l != this) continue;
    Engine::Log::Error("CarLighting on \"{}\": AdditionalLighting would lead back to itself; left unchanged",
                       GetSceneObject().Name);
    return;
  }
  _AdditionalLighting = lighting;
}

void CarLighting::OnUpdate() {
  const CarController* car = _Car.Get();
  const bool braking = car && car->CurrentBrake() > 0;
  // Switches only when braking starts or ends. No car counts as not braking, so lamps lit by a car
  // that is gone go dark at the next update.
  if (braking == _InBrake) return;
  _InBrake = braking;
  SetActiveBrake(braking);
}

void CarLighting::OnChangeGear(std::int32_t gear) { SetActiveReverse(gear < 0); }

void CarLighting::InitSoftSwitches(const std::vector<Engine::Handle<LightObject>>& lights) {
  for (const auto& light : lights) {
    if (light) light->TryInitSoftSwitch();
  }
}

// `next` is the public setter of the same set, so the coupled lighting switches its own list and
// passes the command on in turn. Listeners are told even when the list is empty.
void CarLighting::SetActive(std::vector<Engine::Handle<LightObject>>& lights, CarLightType type, bool value,
                            void (CarLighting::*next)(bool)) {
  for (const auto& light : lights) {
    if (light) light->Switch(value, false);
  }
  ActionExtentions::SafeInvoke(OnSetActiveLight, type, value);
  if (CarLighting* additional = AdditionalLighting()) (additional->*next)(value);
}

void CarLighting::SetActiveMainLights(bool value) {
  SetActive(MainLights, CarLightType::Main, value, &CarLighting::SetActiveMainLights);
}
void CarLighting::SetActiveBrake(bool value) {
  SetActive(BrakeLights, CarLightType::Brake, value, &CarLighting::SetActiveBrake);
}
void CarLighting::SetActiveReverse(bool value) {
  SetActive(ReverseLights, CarLightType::Reverse, value, &CarLighting::SetActiveReverse);
}

void CarLighting::SwitchMainLights() {
  // Without main lamps the flag stays unchanged and the coupled lighting hears nothing.
  if (MainLights.empty()) return;
  _MainLightsIsOn = !_MainLightsIsOn;
  SetActiveMainLights(_MainLightsIsOn);
}

void CarLighting::SwithOffAllLights() {
  SetActiveMainLights(false);
  SetActiveBrake(false);
  SetActiveReverse(false);
  TurnsEnable(TurnsStates::Off);
}

void CarLighting::TurnsEnable(TurnsStates state) {
  // Leaves _CurrentTurnsState alone, so the test below still sees the previous choice. Left twice:
  // the first call stores Left, the second matches it, reports TurnLeft false and stores Off.
  TurnsDisable();
  if (state == _CurrentTurnsState) {
    if (state == TurnsStates::Left) ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, false);
    if (state == TurnsStates::Right || state == TurnsStates::Alarm) {
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, false);
    }
    _CurrentTurnsState = TurnsStates::Off;
  } else {
    _CurrentTurnsState = state;
    // An inactive component stores the choice, but nothing blinks and no start is reported.
    if (IsActiveAndEnabled()) _TurnsCotoutine = StartRoutine(Blink(state));
  }
  if (CarLighting* additional = AdditionalLighting()) additional->TurnsEnable(state);
}

void CarLighting::TurnsDisable() {
  // Stopped before the lamps are darkened, so the routine cannot light them again.
  if (_TurnsCotoutine) StopRoutine(_TurnsCotoutine);
  _TurnsCotoutine = {};
  for (const auto& light : _ActiveTurns) {
    if (light) light->Switch(false, false);
  }
}

Engine::Routine CarLighting::Blink(TurnsStates state) {
  switch (state) {
    case TurnsStates::Left:
      _ActiveTurns = LeftTurnLights;
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
      break;
    case TurnsStates::Right:
      _ActiveTurns = RightTurnLights;
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
      break;
    case TurnsStates::Alarm:
      _ActiveTurns = LeftTurnLights;
      _ActiveTurns.insert(_ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
      break;
    case TurnsStates::Off: _ActiveTurns.clear(); break;
  }
  // At 0.5 s per half, one on-off cycle takes 1 s. The loop has no exit; TurnsDisable ends it by
  // stopping the routine.
  while (true) {
    for (bool on : {true, false}) {
      for (const auto& light : _ActiveTurns) {
        if (light) light->Switch(on, false);
      }
      co_await Engine::WaitSeconds{TurnsSwitchHalfRepeatTime};
    }
  }
}

}  // namespace Torvan
