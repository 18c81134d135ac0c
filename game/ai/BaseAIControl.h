#pragma once
// Base of every computer driver: the six driver values a car reads, the common tuning and the
// boost zones.

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "ai/AIConfigs.h"
#include "ai/AITrigger.h"
#include "ai/DriverManoeuvres.h"
#include "vehicles/CarController.h"
#include "vehicles/ICarControl.h"

namespace Torvan {


/// Placed on a car beside its CarController and installed as the car's driver on the first
/// frame. Derived drivers write the values in their physics step (which runs after the car's
/// and the wheels' steps, so the car reads them on the next step); the values are kept inside
/// their ranges and a non-finite value reads as 0.
///
/// Start-up: binds the CarController on its own object (none: the error line
/// "[<object>] <type> without CarController" and the driver disables itself) and takes the
/// common record from AIConfigAsset, or, without an asset, logs "AIConfig not found" and uses a
/// record with its defaults.
///
/// Boost zones: entering a trigger volume with an AITrigger other than the active one makes it
/// the active zone; leaving the active zone's object clears it. See SetActiveTrigger.
class BaseAIControl : public Engine::Component, public ICarControl {
 public:
  // ---- authored ----
  /// The driver's configuration; may be a specialised asset. Optional for the base.
  Engine::Handle<GameBalance::BaseAIConfigAsset> AIConfigAsset;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerExit(Engine::Collider& other) override;

  /// Enters `trigger` (nullptr: leaves the active zone). Leaving a zone that can boost turns
  /// boost off; entering one draws a uniform number in [0, 1] and boosts when it is below the
  /// zone's BoostProbability. Nothing else switches boost.
  void SetActiveTrigger(AITrigger* trigger);
  /// The zone the car is in; nullptr outside.
  AITrigger* ActiveTrigger() const { return _ActiveTrigger.Get(); }

  // ---- ICarControl ----
  float Acceleration() const override { return _Acceleration; }  ///< 0..1
  float BrakeReverse() const override { return _BrakeReverse; }  ///< 0..1
  float Horizontal() const override { return _Horizontal; }      ///< -1 (left) .. 1 (right)
  float Pitch() const override { return 0; }                     ///< computer drivers never pitch
  bool HandBrake() const override { return _HandBrake; }
  bool Boost() const override { return _Boost; }

  /// Acceleration + BrakeReverse; the write side splits a signed pedal, -1..1.
  float Vertical() const { return _Acceleration + _BrakeReverse; }
  void SetVertical(float vertical);

  /// The car driven; nullptr before the start-up or without one.
  CarController* Car() const { return _Car.Get(); }
  /// The common record in use: the asset's, or defaults until an asset is found.
  const Torvan::BaseAIConfig& BaseAIConfig() const;

  // ---- the common record, read through ----
  float MaxSpeed() const { return BaseAIConfig().MaxSpeed; }
  float MinSpeed() const { return BaseAIConfig().MinSpeed; }
  float ReverceWaitTime() const { return BaseAIConfig().ReverceWaitTime; }
  float ReverceTime() const { return BaseAIConfig().ReverceTime; }
  float BetweenReverceTimeForReset() const { return BaseAIConfig().BetweenReverceTimeForReset; }
  float OffsetToTargetPoint() const { return BaseAIConfig().OffsetToTargetPoint; }
  float SpeedFactorToTargetPoint() const { return BaseAIConfig().SpeedFactorToTargetPoint; }
  float OffsetTurnPrediction() const { return BaseAIConfig().OffsetTurnPrediction; }
  float SpeedFactorToTurnPrediction() const { return BaseAIConfig().SpeedFactorToTurnPrediction; }
  float LookAngleSppedFactor() const { return BaseAIConfig().LookAngleSppedFactor; }
  float SetSteerAngleMultiplayer() const { return BaseAIConfig().SetSteerAngleMultiplayer; }

  // ---- run-time state of the stuck-and-reverse routine every driver shares ----
  /// A reversal is running.
  bool Reverse() const { return _Stuck.Reverse; }
  /// s stuck (while driving) or reversed (while reversing).
  float ReverseTimer() const { return _Stuck.ReverseTimer; }
  /// m/s, reference speed of the stuck test; never written, so 0.
  float PrevSpeed() const { return _Stuck.PrevSpeed; }
  /// s of game time at which the last reversal ended (0 before any).
  float LastReverceTime() const { return _Stuck.LastReverceTime; }

 protected:
  void SetAcceleration(float value);
  void SetBrakeReverse(float value);
  void SetHorizontal(float value);
  void SetHandBrake(bool value) { _HandBrake = value; }
  /// Lets go of every control and resets the car (the stuck driver's last resort).
  void ReleaseAndResetCar();
  /// Stands the car still: hand brake on, wheel straight, pedals off.
  void Park();
  /// While a reversal runs, counts it on by one step and returns true: the driver leaves its
  /// controls as they are. False while driving.
  bool ReversalStep(float dt, float gameTime);
  /// This step's stuck test (ReverceWaitTime, BetweenReverceTimeForReset). When it starts a
  /// reversal the car is backed out: throttle off, `brake` on the brake-and-reverse pedal, the
  /// wheel turned the other way. ResetCar is returned for the driver to carry out its own way.
  StuckReversal::Outcome StuckTest(float brake, float dt, float gameTime);

  /// Binds the CarController on this object and installs this driver. False (error line, the
  /// component disabled) without one.
  bool BindCar();
  /// Takes the common record from `asset`; nullptr keeps the defaults.
  void UseConfig(GameBalance::BaseAIConfigAsset* asset) { _ConfigAsset = asset; }
  /// The asset the common record comes from; nullptr while the defaults are in use.
  GameBalance::BaseAIConfigAsset* ConfigAsset() const { return _ConfigAsset.Get(); }

 private:
  Engine::Handle<CarController> _Car;
  Engine::Handle<AITrigger> _ActiveTrigger;
  Engine::Handle<GameBalance::BaseAIConfigAsset> _ConfigAsset;
  Torvan::BaseAIConfig _DefaultConfig;
  StuckReversal _Stuck;
  float _Acceleration = 0;
  float _BrakeReverse = 0;
  float _Horizontal = 0;
  bool _HandBrake = false;
  bool _Boost = false;
};

}  // namespace Torvan
