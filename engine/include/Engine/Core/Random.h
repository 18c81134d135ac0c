#pragma once
// Seedable random source that gives the same sequence for the same seed on every platform
// (own generator and own mapping to ranges; no standard distributions).

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine {

class Random {
 public:
  /// Any seed is valid, including 0.
  explicit Random(std::uint64_t seed = 0x5EED);
  /// Restarts the sequence as if constructed with `seed`.
  void SetSeed(std::uint64_t seed);

  /// Next raw 32 bits.
  std::uint32_t NextUInt();
  /// Uniform in [0, 1], both ends inclusive (2^24 evenly spaced values).
  float Value();
  /// Uniform in [min, max]; swaps if min > max; non-finite bounds log an error and give 0.
  float Range(float minInclusive, float maxInclusive);
  /// Uniform integer in [min, max); returns min when max <= min.
  int Range(int minInclusive, int maxExclusive);
  /// Uniform point in the disc of radius 1.
  glm::vec2 InsideUnitCircle();
  /// Uniform point in the ball of radius 1.
  glm::vec3 InsideUnitSphere();
  /// Uniform direction of length 1.
  glm::vec3 OnUnitSphere();

 private:
  std::uint32_t _state[4] = {};
};

}  // namespace Engine
