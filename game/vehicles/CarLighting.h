#pragma once
// A vehicle's lamps switched as sets: head, brake, reversing and turn signals, which blink.

#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Routine.h"
#include "common/Action.h"
#include "vehicles/CarLightTypes.h"

namespace Torvan {

class CarController;
class LightObject;

/// Brake lamps follow the car's brake every frame and reversing lamps its gear changes; the main
/// lights and turn signals follow commands. Every command is passed on to AdditionalLighting
/// (a coupled trailer's), after this one has run it.
class CarLighting : public Engine::Component {
 public:
  // ---- authored ----
  float TurnsSwitchHalfRepeatTime = 0.5f;  ///< s of game time a blinking lamp stays on, then off; > 0
  /// Lamps by set; the lamps found below the vehicle at its first frame join behind these.
  std::vector<Engine::Handle<LightObject>> MainLights;
  std::vector<Engine::Handle<LightObject>> LeftTurnLights;
  std::vector<Engine::Handle<LightObject>> RightTurnLights;
  std::vector<Engine::Handle<LightObject>> BrakeLights;
  std::vector<Engine::Handle<LightObject>> ReverseLights;

  /// Raised with the set and its new state whenever a set is switched or a signal starts or is
  /// cancelled (hazard lights report TurnRight).
  Action<CarLightType, bool> OnSetActiveLight;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Collects the lamps below, binds the car on the same object and prepares soft lamps.
  void OnStart() override;
  void OnUpdate() override;

  /// Toggles the main lights; nothing at all without main lamps.
  void SwitchMainLights();
  /// Selects a signal; selecting the current one again cancels it. Off drives no lamp.
  void TurnsEnable(TurnsStates state);
  /// Main, brake and reversing lamps and the signal off; MainLightsIsOn is kept.
  void SwithOffAllLights();
  void SetActiveMainLights(bool value);
  void SetActiveBrake(bool value);
  void SetActiveReverse(bool value);
  /// Stops the blinking and darkens the lamps it drove.
  void TurnsDisable();
  /// Reversing lamps on exactly in a reverse gear (< 0).
  void OnChangeGear(std::int32_t gear);
  static void InitSoftSwitches(const std::vector<Engine::Handle<LightObject>>& lights);

  CarController* Car() const;
  /// Unbinds the previous car (its reversing lamps go off), then follows `car`'s gears; nullptr:
  /// no car.
  void SetCar(CarController* car);
  CarLighting* AdditionalLighting() const { return _AdditionalLighting.Get(); }
  /// The lighting that receives every command after this one; nullptr: none. A chain that would
  /// lead back here is refused with an error line.
  void SetAdditionalLighting(CarLighting* lighting);

  // ---- run-time state ----
  bool InBrake() const { return _InBrake; }
  bool MainLightsIsOn() const { return _MainLightsIsOn; }
  bool TurnsCotoutine() const { return static_cast<bool>(_TurnsCotoutine); }
  const std::vector<Engine::Handle<LightObject>>& ActiveTurns() const { return _ActiveTurns; }
  TurnsStates CurrentTurnsState() const { return _CurrentTurnsState; }

 private:
  void SetActive(std::vector<Engine::Handle<LightObject>>& lights, CarLightType type, bool value,
                 void (CarLighting::*next)(bool));
  Engine::Routine Blink(TurnsStates state);
  std::vector<Engine::Handle<LightObject>>& ListOf(CarLightType type);

  Engine::Handle<CarController> _Car;
  Engine::Event<std::int32_t>::SubscriptionId _GearSubscription = 0;
  Engine::Handle<CarLighting> _AdditionalLighting;
  bool _InBrake = false;
  bool _MainLightsIsOn = false;
  Engine::RoutineHandle _TurnsCotoutine;
  std::vector<Engine::Handle<LightObject>> _ActiveTurns;
  TurnsStates _CurrentTurnsState = TurnsStates::Off;
};

}  // namespace Torvan
