#include "Engine/Core/Random.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/Log.h"

// xoshiro128** seeded through splitmix64. Shapes use rejection sampling so only +, *, sqrt are
// involved: those are exactly rounded everywhere, unlike sin/cos.

namespace Engine {

namespace {
std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

Random::Random(std::uint64_t seed) { SetSeed(seed); }

void Random::SetSeed(std::uint64_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = SplitMix64(x);
  const std::uint64_t b = SplitMix64(x);
  _state[0] = static_cast<std::uint32_t>(a);
  _state[1] = static_cast<std::uint32_t>(a >> 32);
  _state[2] = static_cast<std::uint32_t>(b);
  _state[3] = static_cast<std::uint32_t>(b >> 32);
  // An all-zero state would stay zero forever; splitmix makes it practically impossible, but be sure.
  if ((_state[0] | _state[1] | _state[2] | _state[3]) == 0) _state[0] = 1;
}

std::uint32_t Random::NextUInt() {
  const std::uint32_t result = Rotl(_state[1] * 5, 7) * 9;
  const std::uint32_t t = _state[1] << 9;
  _state[2] ^= _state[0];
  _state[3] ^= _state[1];
  _state[1] ^= _state[2];
  _state[0] ^= _state[3];
  _state[2] ^= t;
  _state[3] = Rotl(_state[3], 11);
  return result;
}

float Random::Value() {
  // 24 bits fit a float mantissa exactly, so both 0 and 1 are reachable.
  return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (!std::isfinite(minInclusive) || !std::isfinite(maxInclusive)) {
    Log::Error("Random::Range: bounds must be finite, got {} and {}; returning 0", minInclusive, maxInclusive);
    return 0.0f;
  }
  if (minInclusive > maxInclusive) std::swap(minInclusive, maxInclusive);
  // Double keeps max - min from overflowing for bounds near the float limits.
  const double lo = minInclusive;
  const double hi = maxInclusive;
  const float result = static_cast<float>(lo + (hi - lo) * static_cast<double>(Value()));
  return std::clamp(result, minInclusive, maxInclusive);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-and-reject: unbiased without a division in the common case.
  std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextUInt()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(m >> 32));
}

glm::vec2 Random::InsideUnitCircle() {
  for (;;) {
    const glm::vec2 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

glm::vec3 Random::InsideUnitSphere() {
  for (;;) {
    const glm::vec3 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

glm::vec3 Random::OnUnitSphere() {
  for (;;) {
    const glm::vec3 p = InsideUnitSphere();
    const float lengthSquared = p.x * p.x + p.y * p.y + p.z * p.z;
    // Points near the centre have poorly defined directions after rounding.
    if (lengthSquared > 1e-4f) return p / std::sqrt(lengthSquared);
  }
}

}  // namespace Engine
