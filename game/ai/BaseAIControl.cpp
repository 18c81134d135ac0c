/*
 * Holds what computer drivers share: binding to a car, limited control values, backing out when
 * stuck, and boost. Derived drivers write pedals and steering through the setters, and the car
 * reads them back through ICarControl. StuckTest sets the controls for a reversal, and
 * ReversalStep then tells the driver to leave them alone until it has run its time. Boost follows
 * the trigger events instead.
 */
#include "ai/BaseAIControl.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "ai/AITrigger.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

// std::clamp lets a NaN through because its comparisons are false, so the setters filter first. An
// infinite value also becomes 0, not full pedal or full lock.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

void BaseAIControl::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("AIConfigAsset", AIConfigAsset);
}

void BaseAIControl::OnStart() {
  if (!BindCar()) return;
  if (AIConfigAsset) {
    UseConfig(AIConfigAsset);
  } else {
    Engine::Log::Error("AIConfig not found");
  }
}

bool BaseAIControl::BindCar() {
  _Car = GetComponent<CarController>();
  if (!_Car) {
    Engine::Log::Error("[{}] {} without CarController", GetSceneObject().Name, TypeName());
    SetEnabled(false);
    return false;
  }
  _Car->SetCarControl(this);
  return true;
}

const Torvan::BaseAIConfig& BaseAIControl::BaseAIConfig() const {
  const GameBalance::BaseAIConfigAsset* asset = _ConfigAsset.Get();
  return asset ? asset->AIConfig : _DefaultConfig;
}

// An input of -0.4 gives throttle 0 and brake 0.4. Both pedals are written, so neither keeps its
// value from the step before.
void BaseAIControl::SetVertical(float vertical) {
  SetAcceleration(std::max(vertical, 0.0f));
  SetBrakeReverse(std::max(-vertical, 0.0f));
}

void BaseAIControl::SetAcceleration(float value) { _Acceleration = std::clamp(Finite(value), 0.0f, 1.0f); }

void BaseAIControl::SetBrakeReverse(float value) { _BrakeReverse = std::clamp(Finite(value), 0.0f, 1.0f); }

void BaseAIControl::SetHorizontal(float value) { _Horizontal = std::clamp(Finite(value), -1.0f, 1.0f); }

void BaseAIControl::ReleaseAndResetCar() {
  SetHorizontal(0);
  SetAcceleration(0);
  SetBrakeReverse(0);
  if (CarController* car = Car()) car->ResetVehicle();
}

void BaseAIControl::Park() {
  SetHandBrake(true);
  SetHorizontal(0);
  SetVertical(0);
}

bool BaseAIControl::ReversalStep(float dt, float gameTime) {
  if (!_Stuck.Reverse) return false;
  _Stuck.ReversalStep(dt, gameTime, ReverceTime());
  return true;
}

StuckReversal::Outcome BaseAIControl::StuckTest(float brake, float dt, float gameTime) {
  const float speed = Car() ? Car()->CurrentSpeed() : 0.0f;
  // The pedal sum is read back from this driver, so the pedals for this step must be set before
  // the call.
  const StuckReversal::Outcome outcome = _Stuck.StuckTest(speed, Acceleration() + BrakeReverse(), dt, gameTime,
                                                          ReverceWaitTime(), BetweenReverceTimeForReset());
  if (outcome == StuckReversal::Outcome::StartReversal) {
    SetAcceleration(0);
    SetBrakeReverse(brake);
    // Mirrored once, when the reversal starts: 0.3 becomes -0.3 and holds while ReversalStep
    // returns true.
    SetHorizontal(-Horizontal());
  }
  return outcome;
}

void BaseAIControl::OnTriggerEnter(Engine::Collider& other) {
  AITrigger* trigger = other.GetComponent<AITrigger>();
  if (trigger && trigger != _ActiveTrigger.Get()) SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(Engine::Collider& other) {
  const AITrigger* active = _ActiveTrigger.Get();
  // After entering zone A and then B, B is active, so leaving A changes nothing.
  if (active && &active->GetSceneObject() == &other.GetSceneObject()) SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
  const AITrigger* leaving = _ActiveTrigger.Get();
  // Cleared before the new draw, so a boost won in one zone does not carry over into the next.
  if (leaving && leaving->Boost() && _Boost) _Boost = false;
  _ActiveTrigger = trigger;
  if (trigger && trigger->Boost()) {
    if (GetScene().GetRuntime().GetRandom().Value() < trigger->BoostProbability) _Boost = true;
  }
}

}  // namespace Torvan
