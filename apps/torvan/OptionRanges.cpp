/*
 * Checks the numeric options against the limits in the header and logs an error that names the
 * option, its range and the value given; ParseSeed alone stays silent and leaves the message to
 * its caller.
 */
#include "OptionRanges.h"

#include <charconv>

#include "Engine/Core/Log.h"

namespace TorvanApp {

namespace {

bool InRange(float value, float lo, float hi) { return value >= lo && value <= hi; }  // false for NaN

void FrameDtError(std::string_view command, std::string_view zero, float frameDt) {
  Engine::Log::Error("{}: --frame-dt must be {}from {} to {} s, not {}", command, zero, MinFrameDt, MaxFrameDt, frameDt);
}

}  // namespace

bool ParseSeed(std::string_view text, std::uint64_t& seed) {
  // Needed because from_chars stops at the first character that is no digit, so "12x" would
  // otherwise begin as a valid 12.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 4294967296 still fits 64 bits and is refused by the MaxSeed comparison; a number too long for
  // 64 bits is refused through ec.
  if (ec != std::errc() || end != text.data() + text.size() || value > MaxSeed) return false;
  seed = value;
  return true;
}

bool CheckSeed(std::uint64_t seed, std::string_view command) {
  if (seed <= MaxSeed) return true;
  Engine::Log::Error("{}: --seed must be a whole number from 0 to {}, not {}", command, MaxSeed, seed);
  return false;
}

bool CheckRunTimes(float seconds, float frameDt, std::string_view command) {
  if (!InRange(seconds, 0, MaxSeconds)) {
    Engine::Log::Error("{}: --seconds must be from 0 to {}, not {}", command, MaxSeconds, seconds);
    return false;
  }
  if (!InRange(frameDt, MinFrameDt, MaxFrameDt)) {
    FrameDtError(command, "", frameDt);
    return false;
  }
  return true;
}

bool CheckPlayFrameDt(float frameDt) {
  if (frameDt == 0 || InRange(frameDt, MinFrameDt, MaxFrameDt)) return true;
  FrameDtError("play", "0 (the measured time) or ", frameDt);
  return false;
}

}  // namespace TorvanApp
