// Handing a particle system's live particles to the render world: the size and colour over the
// life and the move out of the simulation space, in a few passes along the pool's arrays.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "Engine/Render/ParticleSystem.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

namespace {

struct DrawInputs {
  glm::vec4 TintAtBirth{1};
  glm::vec4 TintChange{0};  // from birth to death
  glm::vec3 Origin{0};
  glm::quat Rotation{1, 0, 0, 0};
};

// The first two passes each write one array, so the compiler runs them several particles at a
// time; the last writes the draw.

// age / lifetime, at most 1 (a lifetime of 0 gives NaN or infinity, and so 1).
void LifeFractions(const ParticlePool& pool, float* life) {
  const float* age = pool.Age.data();
  const float* lifetime = pool.Lifetime.data();
  const std::size_t count = pool.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const float fraction = age[i] / lifetime[i];
    life[i] = fraction < 1.0f ? fraction : 1.0f;
  }
}

// Start size times SizeOverLifetime, blended between the two samples either side of the life.
// Whether any particle came out without a size.
bool Sizes(const ParticlePool& pool, const float* life, const ParticleSystem::SizeTable& table, float* size) {
  constexpr int Samples = ParticleSystem::SizeSamples;
  // A copy of its own, which the writes to `size` cannot touch, so the reads of it need not
  // wait for them.
  const ParticleSystem::SizeTable samples = table;
  const float* startSize = pool.StartSize.data();
  const std::size_t count = pool.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const float at = life[i] * Samples;
    const int below = std::min(static_cast<int>(at), Samples - 1);
    size[i] = startSize[i] * (samples.Value[below] + samples.Step[below] * (at - static_cast<float>(below)));
  }
  int empty = 0;
  for (std::size_t i = 0; i < count; ++i) empty |= static_cast<int>(!(size[i] > 0));
  return empty != 0;
}

// Each particle's whole record in one go, so every line of the render world's pool is written
// once, start to end.
template <bool Local>
void Instances(const ParticlePool& pool, const float* life, const float* size, const DrawInputs& in,
               BillboardInstance* out) {
  const float* x = pool.PositionX.data();
  const float* y = pool.PositionY.data();
  const float* z = pool.PositionZ.data();
  const glm::vec4* startColor = pool.StartColor.data();
  const std::size_t count = pool.Size();
  for (std::size_t i = 0; i < count; ++i) {
    if constexpr (Local) {
      out[i].Position = in.Origin + in.Rotation * glm::vec3(x[i], y[i], z[i]);
    } else {
      out[i].Position.x = x[i];
      out[i].Position.y = y[i];
      out[i].Position.z = z[i];
    }
    out[i].Size = size[i];
    out[i].Color = startColor[i] * (in.TintAtBirth + in.TintChange * life[i]);
  }
}

}  // namespace

void ParticleSystem::BakeSizeTable() {
  if (_SizeBaked && _BakedSizeCurve == SizeOverLifetime) return;
  std::size_t segment = 0;
  std::array<float, SizeSamples + 1> samples{};
  for (int i = 0; i <= SizeSamples; ++i) {
    const float life = static_cast<float>(i) / SizeSamples;
    samples[i] = SizeOverLifetime.Empty() ? 1.0f : SizeOverLifetime.Evaluate(life, segment);
  }
  for (int i = 0; i < SizeSamples; ++i) {
    _SizeTable.Value[i] = samples[i];
    _SizeTable.Step[i] = samples[i + 1] - samples[i];
  }
  _BakedSizeCurve = SizeOverLifetime;
  _SizeBaked = true;
}

void ParticleSystem::Submit() {
  const std::size_t count = _Pool.Size();
  if (count == 0) return;
  BakeSizeTable();
  if (_Life.size() < count) _Life.resize(count);
  if (_Size.size() < count) _Size.resize(count);
  LifeFractions(_Pool, _Life.data());
  const bool anyEmpty = Sizes(_Pool, _Life.data(), _SizeTable, _Size.data());
  const Transform& t = GetTransform();
  const DrawInputs in{ColorOverLifetimeStart, ColorOverLifetimeEnd - ColorOverLifetimeStart, t.Position(),
                      t.Rotation()};
  // Written straight into the render world's pool: no copy of the frame's particles in between.
  RenderWorld& world = GetScene().GetRuntime().Render();
  BillboardInstance* out = world.BeginParticles(count).data();
  if (SimulationSpace == ParticleSpace::Local) {
    Instances<true>(_Pool, _Life.data(), _Size.data(), in, out);
  } else {
    Instances<false>(_Pool, _Life.data(), _Size.data(), in, out);
  }
  // Those without a size are squeezed out, in the rare frame that has any.
  const auto drawn = anyEmpty ? std::remove_if(out, out + count, [](const BillboardInstance& b) { return !(b.Size > 0); })
                              : out + count;
  world.EndParticles(static_cast<std::size_t>(drawn - out), Material.Get());
}

}  // namespace Engine
