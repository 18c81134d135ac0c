#pragma once
// Unit constants for turning metres per second into display speeds.

namespace Torvan::C {

/// Metres per second to miles per hour.
inline constexpr float MPHMult = 2.236936330795288f;
/// Metres per second to kilometres per hour (the 32-bit float nearest 3.6).
inline constexpr float KPHMult = 3.5999999046325684f;

}  // namespace Torvan::C
