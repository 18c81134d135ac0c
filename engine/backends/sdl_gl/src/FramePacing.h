#pragma once
// Frame timing for the loop: the frame-rate cap and the time spent in physics steps.

#include <cstdint>

#include "Engine/Runtime.h"

namespace EngineBackends {

/// Seconds on SDL's high-resolution clock.
double NowSeconds();

/// Holds frames to a target rate against a running deadline, so the average rate is exact
/// even though each sleep is coarse.
class FramePacer {
 public:
  /// Waits until one period of `targetFrameRate` after the last deadline; at once for a rate
  /// of 0 or below. A frame that is already more than a period late starts a fresh deadline
  /// instead of rushing the next frames to catch up.
  void Wait(int targetFrameRate);

 private:
  double _Deadline = 0;
};

/// Added last to the runtime's systems: measures from the end of input and the previous step
/// to its own FixedStep hook, which runs right after the physics world's step.
class StepTimer final : public Engine::System {
 public:
  void BeginFrame(const Engine::Time& time) override;
  void FixedStep(float dt) override;
  void DeliverReports() override;
  /// s spent in the fixed steps since the last BeginFrame.
  double StepSeconds() const { return _Total; }

 private:
  double _Mark = 0;
  double _Total = 0;
};

}  // namespace EngineBackends
