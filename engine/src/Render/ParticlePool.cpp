/*
 * Stores particles as parallel arrays, where one index across the arrays is one particle. Adding,
 * removing and trimming treat the arrays alike, so their lengths stay equal. Removal fills the gap
 * with the last particle, so indices and order are not stable.
 */
#include "Engine/Render/ParticlePool.h"

#include <cassert>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace Engine {

// Add and Get list the arrays themselves, so a new array has to be added there as well as here.
template <class Visit>
void ParticlePool::ForEachArray(Visit&& visit) {
  for (std::vector<float>* values : {&PositionX, &PositionY, &PositionZ, &VelocityX, &VelocityY, &VelocityZ, &Age,
                                     &Lifetime, &StartSize}) {
    visit(*values);
  }
  visit(StartColor);
}

void ParticlePool::Reserve(std::size_t capacity) {
  ForEachArray([capacity](auto& values) {
    // Shrinking drops the particles at the end: five particles cut to a capacity of 3 keep indices
    // 0 to 2.
    if (values.size() > capacity) values.resize(capacity);
    if (values.capacity() == capacity) return;
    // Exactly the capacity asked for, so a full pool never grows behind the system's back.
    std::remove_reference_t<decltype(values)> resized;
    resized.reserve(capacity);
    resized.assign(values.begin(), values.end());
    // Moving hands over the new buffer with its capacity; reserve alone could not shrink the old
    // one.
    values = std::move(resized);
  });
}

void ParticlePool::Clear() {
  ForEachArray([](auto& values) { values.clear(); });
}

// Does not check for room; a caller that adds past the reserved capacity makes the arrays
// reallocate.
void ParticlePool::Add(const Particle& p) {
  PositionX.push_back(p.Position.x);
  PositionY.push_back(p.Position.y);
  PositionZ.push_back(p.Position.z);
  VelocityX.push_back(p.Velocity.x);
  VelocityY.push_back(p.Velocity.y);
  VelocityZ.push_back(p.Velocity.z);
  Age.push_back(p.Age);
  Lifetime.push_back(p.Lifetime);
  StartSize.push_back(p.StartSize);
  StartColor.push_back(p.StartColor);
}

Particle ParticlePool::Get(std::size_t i) const {
  assert(i < Size());
  Particle p;
  p.Position = {PositionX[i], PositionY[i], PositionZ[i]};
  p.Velocity = {VelocityX[i], VelocityY[i], VelocityZ[i]};
  p.Age = Age[i];
  p.Lifetime = Lifetime[i];
  p.StartSize = StartSize[i];
  p.StartColor = StartColor[i];
  return p;
}

// Removing index 1 of four moves particle 3 into slot 1, so a loop counting upwards must look at
// that index again.
void ParticlePool::SwapRemove(std::size_t i) {
  assert(i < Size());
  ForEachArray([i](auto& values) {
    values[i] = values.back();
    values.pop_back();
  });
}

}  // namespace Engine
