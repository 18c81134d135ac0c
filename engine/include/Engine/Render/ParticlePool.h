#pragma once
// A particle system's live particles, one array per value, so each frame's passes over them run
// along plain arrays of floats the compiler handles several at a time.

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine {

/// One live particle, in the system's simulation space.
struct Particle {
  glm::vec3 Position{0};  ///< m
  float Age = 0;          ///< s since emission
  glm::vec3 Velocity{0};  ///< m/s
  float Lifetime = 1;     ///< s it lives, > 0
  glm::vec4 StartColor{1};
  float StartSize = 1;  ///< m
};

/// Live particles as parallel arrays: index i of every array is particle i. Adding within the
/// reserved capacity allocates nothing; removal moves the last particle into the gap.
class ParticlePool {
 public:
  std::size_t Size() const { return Age.size(); }
  bool Empty() const { return Age.empty(); }
  /// Keeps room for `capacity` particles; ones beyond it are dropped from the end.
  void Reserve(std::size_t capacity);
  void Clear();
  void Add(const Particle& p);
  /// Particle `index` < Size() assembled from the arrays.
  Particle Get(std::size_t index) const;
  /// Removes particle `index` < Size() by moving the last one into its place.
  void SwapRemove(std::size_t index);

  // Read by the system's passes; written only through the operations above and the system's
  // own simulation step.
  std::vector<float> PositionX, PositionY, PositionZ;  ///< m
  std::vector<float> VelocityX, VelocityY, VelocityZ;  ///< m/s
  std::vector<float> Age;                              ///< s since emission
  std::vector<float> Lifetime;                         ///< s, > 0 (0 only for an emission asked to die at once)
  std::vector<float> StartSize;                        ///< m
  std::vector<glm::vec4> StartColor;                   ///< RGBA each 0..1

 private:
  template <class Visit>
  void ForEachArray(Visit&& visit);
};

}  // namespace Engine
