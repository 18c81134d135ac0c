/*
 * Wraps, limits, steps and rounds single numbers without keeping any state. The one-argument Clamp
 * and the ranged AbsClamp both build on the three-argument Clamp. Input that Repeat, the integer
 * Abs or ToInt cannot handle is logged and still gets a defined return value, so callers carry on
 * without an error code.
 */
#include "common/MathExtentions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/Log.h"

namespace Torvan::MathExtentions {

namespace {
// Beyond this many wraps the range is taken off in one go: stepping would be slow, and a
// step smaller than the value's precision would never end.
constexpr double MaxSteppedWraps = 16.0;
}  // namespace

std::int32_t Repeat(std::int32_t value, std::int32_t minValue, std::int32_t maxValue) {
  if (maxValue < minValue) {
    Engine::Log::Error("MathExtentions.Repeat: range [{}, {}] is empty", minValue, maxValue);
    return value;
  }
  // 64-bit so the range of the whole int domain does not overflow; same result as stepping.
  const std::int64_t range = std::int64_t{maxValue} - minValue + 1;
  std::int64_t v = value;
  // Adding range - 1 before dividing rounds the number of wraps up. For -15 in [0, 9] that is (15
  // + 9) / 10 = 2 wraps, giving 5.
  if (v < minValue) v += (minValue - v + range - 1) / range * range;
  if (v > maxValue) v -= (v - maxValue + range - 1) / range * range;
  return static_cast<std::int32_t>(v);
}

float Repeat(float value, float minValue, float maxValue) {
  const float range = maxValue - minValue;
  // Must come before the loops: with a zero range or an infinite value they would never end.
  if (!std::isfinite(value) || !std::isfinite(range) || !(range > 0.0f)) {
    Engine::Log::Error("MathExtentions.Repeat: cannot wrap {} into [{}, {})", value, minValue, maxValue);
    return value;
  }
  const double offset = static_cast<double>(value) - minValue;
  if (std::abs(offset) > MaxSteppedWraps * range) {
    // fmod keeps the sign of the offset, so the loops below may still have one wrap to do: -365 in
    // [0, 10) becomes -5 here and 5 after them.
    value = static_cast<float>(minValue + std::fmod(offset, static_cast<double>(range)));
  }
  while (value < minValue) value += range;
  while (value >= maxValue) value -= range;
  return value;
}

float Abs(float value) { return std::abs(value); }

std::int32_t Abs(std::int32_t value) {
  // Negating this value would overflow, which is undefined for signed integers.
  if (value == std::numeric_limits<std::int32_t>::min()) {
    Engine::Log::Error("MathExtentions.Abs: {} has no 32-bit absolute value", value);
    return std::numeric_limits<std::int32_t>::max();
  }
  return value < 0 ? -value : value;
}

float Clamp(float value) { return Clamp(value, 0.0f, 1.0f); }

// NaN fails both comparisons and is returned as it is.
float Clamp(float value, float minValue, float maxValue) {
  if (value < minValue) return minValue;
  if (value > maxValue) return maxValue;
  return value;
}

float MoveTowards(float current, float target, float maxDelta) {
  // Testing the gap first prevents overshoot: 9 towards 10 with a step of 3 gives 10, not 12.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float AbsClamp(float value) { return std::min(std::abs(value), 1.0f); }

float AbsClamp(float value, float minValue, float maxValue) { return Clamp(std::abs(value), minValue, maxValue); }

std::int32_t ToInt(float value) {
  if (std::isnan(value)) {
    Engine::Log::Error("MathExtentions.ToInt: NaN has no integer value");
    return 0;
  }
  const double rounded = std::nearbyint(static_cast<double>(value));  // default mode: ties to even
  // The limits are doubles because a float cannot hold 2147483647 exactly. The check comes before
  // the cast, which is undefined for values out of range.
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  if (rounded < lowest || rounded > highest) {
    Engine::Log::Error("MathExtentions.ToInt: {} is outside the 32-bit range", value);
    return rounded < lowest ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace Torvan::MathExtentions
