#pragma once
// Scalar helpers for 32-bit values.

#include <cstdint>

namespace Torvan::MathExtentions {

/// Wraps `value` into the inclusive range [minValue, maxValue], as if adding or subtracting
/// (maxValue - minValue + 1) until it fits: Repeat(12, 0, 9) is 2, Repeat(-1, 0, 9) is 9.
/// maxValue < minValue: one error line, `value` is returned unchanged.
std::int32_t Repeat(std::int32_t value, std::int32_t minValue, std::int32_t maxValue);

/// Wraps `value` into the half-open range [minValue, maxValue): Repeat(10, 0, 10) is 0.
/// An empty or non-finite range, or a non-finite value: one error line, `value` unchanged.
float Repeat(float value, float minValue, float maxValue);

/// Absolute value.
float Abs(float value);
/// Absolute value; the one int without a positive twin (INT32_MIN) gives INT32_MAX and an error line.
std::int32_t Abs(std::int32_t value);

/// `value` limited to [0, 1].
float Clamp(float value);
/// minValue when value is below it, else maxValue when above it, else value (no check that
/// minValue <= maxValue: the lower bound wins).
float Clamp(float value, float minValue, float maxValue);

/// `current` moved towards `target` by at most `maxDelta`; `target` itself once that near.
float MoveTowards(float current, float target, float maxDelta);

/// min(|value|, 1).
float AbsClamp(float value);
/// Clamp(|value|, minValue, maxValue).
float AbsClamp(float value, float minValue, float maxValue);

/// Nearest integer, ties to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). NaN gives 0 and
/// values beyond the 32-bit range give the nearest limit, each with an error line.
std::int32_t ToInt(float value);

}  // namespace Torvan::MathExtentions
