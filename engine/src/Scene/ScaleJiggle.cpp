/*
 * Animates an object's local scale: a springy growth to TargetScale and a smooth shrink to almost
 * nothing. StartGrowing and StartShrinking clamp the fields and enter a state through Begin, and
 * OnUpdate advances the elapsed time, lets FinishStateIfDone change state and writes the scale
 * from ScaleNow. A shrink asked for during a growth is queued, and runs after the growth and a
 * hold.
 */
#include "Engine/Scene/ScaleJiggle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Core/RangeChecks.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

// The swing decays to 1% of its size by the end of a growth; what is left is snapped away.
constexpr float SettleDecay = 4.6051702f;  // ln 100

/// Step response of a damped spring at `u` (0..1 of the growth): 0 at 0, first peak 1 + overshoot.
float SpringStep(float u, float overshoot) {
  // An overshoot of 0 has no finite logarithm and would turn the formula below into NaN, so small
  // values take a curve with no swing.
  if (overshoot < 1e-3f) {
    const float a = 6.64f;  // critically damped, 1% short at u = 1
    return 1 - std::exp(-a * u) * (1 + a * u);
  }
  // Damping ratio whose first peak passes the target by `overshoot`; its decay rate fixed.
  const float logO = std::log(overshoot);
  // For an overshoot of 0.1, zeta is about 0.59 and damped about 6.28. The first peak then falls
  // at u = 0.5, where decay is 0.1 and the result 1.1; at u = 1 it is 0.99.
  const float zeta = -logO / std::sqrt(std::numbers::pi_v<float> * std::numbers::pi_v<float> + logO * logO);
  const float omega = SettleDecay / zeta;
  const float damped = omega * std::sqrt(1 - zeta * zeta);
  const float decay = std::exp(-SettleDecay * u);
  return 1 - decay * (std::cos(damped * u) + SettleDecay / damped * std::sin(damped * u));
}

float SmoothStep(float u) { return u * u * (3 - 2 * u); }

// A swing can pass zero: from 2 towards 0.1, a step value of 1.1 gives 2 - 1.9 * 1.1 = -0.09,
// which would mirror the object.
glm::vec3 AtLeastNearlyZero(const glm::vec3& scale) { return glm::max(scale, glm::vec3(ScaleJiggle::NearlyZero)); }

}  // namespace

void ScaleJiggle::Reflect(FieldVisitor& v) {
  Component::Reflect(v);
  v.Visit("Duration", Duration);
  v.Visit("Overshoot", Overshoot);
  v.Visit("TargetScale", TargetScale);
  v.Visit("ShrinkDuration", ShrinkDuration);
  v.Visit("HoldTime", HoldTime);
}

void ScaleJiggle::ClampFields() {
  std::string issues;
  Duration = RangeChecks::Clamped(Duration, 0.01f, 60.0f, "Duration", issues);
  Overshoot = RangeChecks::Clamped(Overshoot, 0.0f, 0.9f, "Overshoot", issues);
  TargetScale.x = RangeChecks::Clamped(TargetScale.x, NearlyZero, 1e4f, "TargetScale.x", issues);
  TargetScale.y = RangeChecks::Clamped(TargetScale.y, NearlyZero, 1e4f, "TargetScale.y", issues);
  TargetScale.z = RangeChecks::Clamped(TargetScale.z, NearlyZero, 1e4f, "TargetScale.z", issues);
  ShrinkDuration = RangeChecks::Clamped(ShrinkDuration, 0.01f, 60.0f, "ShrinkDuration", issues);
  HoldTime = RangeChecks::Clamped(HoldTime, 0.0f, 60.0f, "HoldTime", issues);
  if (!issues.empty()) Log::Error("ScaleJiggle on \"{}\": {}", GetSceneObject().Name, issues);
}

void ScaleJiggle::StartGrowing(bool restart) {
  // A growth already under way goes on undisturbed, and a shrink queued behind it stays queued.
  if (!restart && _State == State::Growing) return;
  ClampFields();
  _ShrinkQueued = false;
  // Without a restart the growth begins at the current scale, so interrupting a shrink causes no
  // jump.
  Begin(State::Growing, restart ? glm::vec3(NearlyZero) : GetTransform().LocalScale());
}

void ScaleJiggle::StartShrinking() {
  if (_State == State::Shrinking || _ShrinkQueued) return;
  ClampFields();
  if (_State == State::Growing || _State == State::Holding) {
    _ShrinkQueued = true;
    return;
  }
  Begin(State::Shrinking, GetTransform().LocalScale());
}

void ScaleJiggle::Begin(State state, const glm::vec3& from) {
  _State = state;
  _Elapsed = 0;
  _From = from;
  // ScaleNow reads the three fields set above. At zero elapsed time it gives the starting scale,
  // so the object shows it before the next update.
  GetTransform().SetLocalScale(ScaleNow());
}

void ScaleJiggle::OnUpdate() {
  if (_State == State::Idle) return;
  _Elapsed += GetScene().GetRuntime().GetTime().DeltaTime;
  FinishStateIfDone();
  if (_State != State::Idle) GetTransform().SetLocalScale(ScaleNow());
}

glm::vec3 ScaleJiggle::ScaleNow() const {
  switch (_State) {
    case State::Growing:
      return AtLeastNearlyZero(_From + (TargetScale - _From) * SpringStep(_Elapsed / Duration, Overshoot));
    case State::Shrinking: {
      const float u = std::min(_Elapsed / ShrinkDuration, 1.0f);
      return AtLeastNearlyZero(glm::mix(_From, glm::vec3(NearlyZero), SmoothStep(u)));
    }
    case State::Holding:
    case State::Idle: break;
  }
  return GetTransform().LocalScale();
}

void ScaleJiggle::FinishStateIfDone() {
  // The tests run in the order of the states, so with a HoldTime of 0 a finished growth passes
  // through Holding into Shrinking in one call. Time beyond a state's end is dropped, not carried
  // over.
  if (_State == State::Growing && _Elapsed >= Duration) {
    // The spring ends about 1% short of the full change, so the exact target is written here.
    GetTransform().SetLocalScale(TargetScale);
    _State = _ShrinkQueued ? State::Holding : State::Idle;
    _Elapsed = 0;
  }
  if (_State == State::Holding && _Elapsed >= HoldTime) {
    _ShrinkQueued = false;
    Begin(State::Shrinking, GetTransform().LocalScale());
  }
  if (_State == State::Shrinking && _Elapsed >= ShrinkDuration) {
    GetTransform().SetLocalScale(glm::vec3(NearlyZero));
    _State = State::Idle;
  }
}

}  // namespace Engine
