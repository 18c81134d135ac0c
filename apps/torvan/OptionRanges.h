#pragma once
// Ranges of the numeric command-line options, checked the same way whoever starts a command.

#include <cstdint>
#include <string_view>

namespace TorvanApp {

inline constexpr float MaxSeconds = 3600;             ///< s of game time a headless run may take
inline constexpr float MinFrameDt = 0.001f;           ///< s per frame, at least (1000 frames a second)
inline constexpr float MaxFrameDt = 1;                ///< s per frame, at most
inline constexpr std::uint64_t MaxSeed = 4294967295u;  ///< seeds are 0..MaxSeed

/// Reads a seed written as decimal digits only, 0..MaxSeed; false, `seed` untouched, for
/// anything else (a sign, spaces, too many digits).
bool ParseSeed(std::string_view text, std::uint64_t& seed);
/// True for a seed of at most MaxSeed; else false with one error line prefixed by `command`.
bool CheckSeed(std::uint64_t seed, std::string_view command);
/// `--seconds` 0..MaxSeconds and `--frame-dt` MinFrameDt..MaxFrameDt (NaN and infinity are
/// outside); false with one error line, prefixed by `command`, for the first one outside.
bool CheckRunTimes(float seconds, float frameDt, std::string_view command);
/// `--frame-dt` of the window: 0 (the measured time) or MinFrameDt..MaxFrameDt; false with one
/// error line otherwise.
bool CheckPlayFrameDt(float frameDt);

}  // namespace TorvanApp
