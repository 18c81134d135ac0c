/*
 * Paces frames and sums fixed-step time on one clock; the StepTimer hooks keep moving _Mark so
 * that each step counts only the time since the latest of them.
 */
#include "FramePacing.h"

#include <SDL.h>

namespace EngineBackends {

double NowSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void FramePacer::Wait(int targetFrameRate) {
  if (targetFrameRate <= 0) {
    _Deadline = 0;
    return;
  }
  const double period = 1.0 / targetFrameRate;
  const double now = NowSeconds();
  // At 50 fps, a frame ending 5 ms past the old deadline waits only 15 ms.
  _Deadline = (_Deadline == 0 || now - _Deadline > period) ? now + period : _Deadline + period;
  // Sleep in whole milliseconds while far off, then spin the last stretch.
  while (true) {
    const double left = _Deadline - NowSeconds();
    if (left <= 0) break;
    // SDL_Delay may oversleep, so a millisecond is held back: 10.5 ms left sleeps 9.
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
  }
}

void StepTimer::BeginFrame(const Engine::Time& /*time*/) {
  _Total = 0;
  _Mark = NowSeconds();
}

void StepTimer::FixedStep(float /*dt*/) {
  const double now = NowSeconds();
  _Total += now - _Mark;
  _Mark = now;
}

void StepTimer::DeliverReports() { _Mark = NowSeconds(); }

}  // namespace EngineBackends
