#pragma once
// Range checks for authored numbers: a bad value is clamped into range and noted, so the caller
// can report every problem of one asset or component in one line.

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

namespace Engine::RangeChecks {

/// `value` clamped into [lo, hi]; a non-finite value becomes lo. Appends
/// "<field> <value> clamped to <result>" to `issues` when it changed anything.
inline float Clamped(float value, float lo, float hi, const char* field, std::string& issues) {
  if (value >= lo && value <= hi) return value;
  const float fixed = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
  issues += fmt::format("{}{} {} clamped to {}", issues.empty() ? "" : "; ", field, value, fixed);
  return fixed;
}

inline int Clamped(int value, int lo, int hi, const char* field, std::string& issues) {
  if (value >= lo && value <= hi) return value;
  const int fixed = std::clamp(value, lo, hi);
  issues += fmt::format("{}{} {} clamped to {}", issues.empty() ? "" : "; ", field, value, fixed);
  return fixed;
}

}  // namespace Engine::RangeChecks
