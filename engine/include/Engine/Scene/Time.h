#pragma once
// Clock values of the running scene.

#include <cstdint>

namespace Engine {

/// Read through Runtime::GetTime(). During fixed steps DeltaTime is the fixed step length and
/// GameTime is the fixed-step clock, so physics code can read the same values everywhere.
struct Time {
  float GameTime = 0;            ///< s, scaled
  float DeltaTime = 0;           ///< s, scaled; the fixed step inside fixed steps
  float UnscaledTime = 0;        ///< s, real time since start
  float UnscaledDeltaTime = 0;   ///< s
  float FixedTime = 0;           ///< s, scaled clock of the last fixed step
  float FixedDeltaTime = 0.02f;  ///< s, length of one fixed step; not scaled
  float TimeSinceLevelLoad = 0;  ///< s, scaled
  float TimeScale = 1;           ///< 0 pauses; scales the frame time and so how often fixed steps run
  float MaximumDeltaTime = 1.0f / 3.0f;  ///< s, a slower frame is treated as this long
  std::uint64_t FrameCount = 0;
  std::uint64_t FixedStepCount = 0;
  bool InFixedStep = false;
};

}  // namespace Engine
