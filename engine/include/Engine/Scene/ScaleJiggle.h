#pragma once
// A springy grow and shrink of an object's scale (an airbag popping out and going down).

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"

namespace Engine {

/// Animates its object's local scale in the frame update (scaled game time, so headless runs
/// animate the same). Growing swings from the start scale past TargetScale by about Overshoot
/// of the way and settles on it exactly once Duration has passed; shrinking eases from the
/// scale it has down to NearlyZero over ShrinkDuration. The scale is left alone until the first
/// call. Out-of-range fields are clamped into range, with one error line naming the object, when
/// an animation starts.
class ScaleJiggle final : public Component {
 public:
  enum class State { Idle, Growing, Holding, Shrinking };

  /// The smallest scale it animates to or from on each axis: a zero scale would collapse the
  /// object's frame.
  static constexpr float NearlyZero = 0.001f;

  float Duration = 0.5f;        ///< s a growth takes to settle on TargetScale, 0.01..60
  /// Fraction of the way the first swing goes past TargetScale, 0..0.9; 0 eases in without a swing.
  float Overshoot = 0.25f;
  glm::vec3 TargetScale{1};     ///< local scale a growth settles on, each axis NearlyZero..1e4
  float ShrinkDuration = 0.5f;  ///< s a shrink takes down to NearlyZero, 0.01..60
  /// s a grown object holds its size before a shrink asked for during the growth starts, 0..60.
  float HoldTime = 0;

  void Reflect(FieldVisitor& visitor) override;
  void OnUpdate() override;

  /// Starts a growth from NearlyZero. With `restart` off, a growth under way carries on
  /// untouched; otherwise the growth starts from the scale the object has.
  void StartGrowing(bool restart);
  /// Starts shrinking from the scale the object has; during a growth the shrink waits until the
  /// object is grown and has held for HoldTime. Asked again while waiting or shrinking: no change.
  void StartShrinking();

  State CurrentState() const { return _State; }
  /// Whether a shrink waits for the growth under way.
  bool ShrinkQueued() const { return _ShrinkQueued; }

 private:
  void ClampFields();
  void Begin(State state, const glm::vec3& from);
  /// Scale at `_Elapsed` into the current state.
  glm::vec3 ScaleNow() const;
  /// Moves to the next state once the current one has run its time.
  void FinishStateIfDone();

  State _State = State::Idle;
  bool _ShrinkQueued = false;
  float _Elapsed = 0;      // s into the current state
  glm::vec3 _From{NearlyZero};
};

}  // namespace Engine
