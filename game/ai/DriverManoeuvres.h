#pragma once
// Arithmetic and the stuck-and-reverse routine that the computer drivers share.

#include <glm/vec3.hpp>

namespace Engine {
class Transform;
}

namespace Torvan {

/// Degrees from the forward axis of `driver` to `point`, taken in the driver's frame with the
/// height dropped; positive to the right, 0 when the point lies on the driver's up axis.
float SignedAngleTo(const Engine::Transform& driver, const glm::vec3& point);

/// 0..1: 1 straight ahead, 0 at `lookAngle` degrees, back to 1 at twice that and beyond. The
/// outer bars are an absolute value, not a clamp. `lookAngle` <= 0 reads as 1 everywhere.
float TurnFactor(float angle, float lookAngle);

/// The pedal that brings `speed` (m/s) to `target` (m/s): target / speed - 1, unclamped. A
/// standing car gets full throttle towards a positive target and nothing towards 0, where the
/// plain ratio would be infinite or not a number.
float PedalRatio(float target, float speed);

/// The stuck test and the reversal that frees a stuck car; the state a driver keeps for them.
/// Times are game time in s.
struct StuckReversal {
  /// What the stuck test asks the driver to do this step.
  enum class Outcome {
    Drive,          ///< not stuck, or stuck for less than the wait
    StartReversal,  ///< stuck for the wait: reverse, wheels turned the other way
    ResetCar        ///< stuck again too soon after the last reversal: reset the car
  };

  /// A reversal is running.
  bool Reverse = false;
  /// s stuck (while driving) or s reversed (while reversing).
  float ReverseTimer = 0;
  /// m/s, reference speed of the stuck test; nothing writes it, so it stays 0.
  float PrevSpeed = 0;
  /// Game time at which the last reversal ended.
  float LastReverceTime = 0;

  /// One step of a running reversal: counts up to `reverceTime`, then ends it (recording the
  /// time). The caller leaves its pedals and steering as they were while Reverse holds.
  void ReversalStep(float dt, float gameTime, float reverceTime);
  /// Stuck when `speed` < 10 m/s, |speed - PrevSpeed| < 1 and `pedals` (throttle + brake) > 0.1.
  /// Not stuck clears the timer; stuck counts it up to `waitTime`, after which a reversal starts
  /// (Reverse set) when the last one ended more than `betweenTime` ago, else the car is to be reset.
  Outcome StuckTest(float speed, float pedals, float dt, float gameTime, float waitTime, float betweenTime);
};

}  // namespace Torvan
