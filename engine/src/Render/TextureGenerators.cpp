#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "Engine/Core/Noise.h"
#include "Engine/Render/Texture.h"

namespace Engine {

namespace {

constexpr float TwoPi = 6.28318531f;

/// 1 inside, falling smoothly to 0 over the outer `softness` share of the unit radius.
float SoftEdge(float radius, float softness) {
  if (softness <= 0) return radius <= 1 ? 1.0f : 0.0f;
  const float t = std::clamp((1 - radius) / softness, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

/// Noise that repeats once around a circle of the unit period, so a strip tiles without a seam.
float PeriodicNoise(float phase, float ring, float offset) {
  return PerlinNoise(offset + std::cos(phase * TwoPi) * ring, offset + std::sin(phase * TwoPi) * ring);
}

struct Pixel {
  float Shade = 1;  // RGB, 0..1
  float Alpha = 1;
};

// u, v in 0..1 at pixel centres.
Pixel SoftParticle(glm::vec2 uv, float softness) { return {1, SoftEdge(glm::length(uv * 2.0f - 1.0f), softness)}; }

// A lumpy puff: the edge wobbles and the inside is mottled, both from seeded noise.
Pixel SmokePuff(glm::vec2 uv, float softness, float offset) {
  const glm::vec2 p = uv * 2.0f - 1.0f;
  const float radius = glm::length(p);
  const float angle = std::atan2(p.y, p.x) / TwoPi;
  const float wobble = 0.8f + 0.4f * PeriodicNoise(angle, 1.5f, offset);
  const float mottle = PerlinNoise(offset + uv.x * 6, offset + uv.y * 6);
  const float alpha = SoftEdge(radius / wobble, std::max(softness, 0.05f)) * (0.55f + 0.45f * mottle);
  return {0.75f + 0.25f * mottle, alpha};
}

// Across the strip (u) a soft-edged band with tread grooves; along it (v) a faint grain that
// tiles, so a long trail repeats it without a seam.
Pixel TyreMark(glm::vec2 uv, float softness, float offset) {
  const float across = std::abs(uv.x * 2 - 1);
  const float grooves = 0.8f + 0.2f * std::cos(uv.x * TwoPi * 4);
  const float grain = 0.75f + 0.5f * (PeriodicNoise(uv.y, 3.0f, offset + uv.x * 2) - 0.5f);
  return {1, SoftEdge(across, softness) * grooves * std::clamp(grain, 0.0f, 1.0f)};
}

std::uint8_t Byte(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); }

}  // namespace

void GenerateTexture(std::vector<std::uint8_t>& out, TextureGenerator generator, int size, float softness,
                     std::uint32_t seed) {
  const auto edge = static_cast<std::size_t>(std::max(size, 1));
  out.assign(edge * edge * 4, 255);
  // Noise offsets per seed; kept small so the float lattice stays fine-grained.
  const float offset = static_cast<float>(seed % 251u) * 1.37f;
  for (std::size_t y = 0; y < edge; ++y) {
    for (std::size_t x = 0; x < edge; ++x) {
      const glm::vec2 uv((static_cast<float>(x) + 0.5f) / static_cast<float>(edge),
                         (static_cast<float>(y) + 0.5f) / static_cast<float>(edge));
      Pixel pixel;
      switch (generator) {
        case TextureGenerator::None: break;
        case TextureGenerator::SoftParticle: pixel = SoftParticle(uv, softness); break;
        case TextureGenerator::SmokePuff: pixel = SmokePuff(uv, softness, offset); break;
        case TextureGenerator::TyreMark: pixel = TyreMark(uv, softness, offset); break;
      }
      std::uint8_t* p = out.data() + (y * edge + x) * 4;
      p[0] = p[1] = p[2] = Byte(pixel.Shade);
      p[3] = Byte(pixel.Alpha);
    }
  }
}

}  // namespace Engine
