#pragma once
// The two conventions glTF files differ from this engine in, shared by import and export: the
// frame (glTF's right is -x, ours +x) and colour (glTF factors are linear, ours sRGB-encoded).
// Both conversions are their own inverse or have one here, so what is written reads back equal.

#include <algorithm>
#include <cmath>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine::Gltf {

/// A point or direction between the frames (the same both ways).
inline glm::vec3 Mirror(const glm::vec3& v) { return {0.0f - v.x, v.y, v.z}; }  // 0 - x: no -0 in files

/// A node transform between the frames: M · L · M with M the x mirror (the same both ways).
inline glm::mat4 Mirror(const glm::mat4& local) {
  glm::mat4 out = local;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      if ((column == 0) != (row == 0)) out[column][row] = 0.0f - out[column][row];
    }
  }
  return out;
}

/// One sRGB-encoded channel (0..1 and beyond for bright emission) to linear light, and back.
inline float SrgbToLinear(float c) {
  c = std::max(c, 0.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline float LinearToSrgb(float c) {
  c = std::max(c, 0.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace Engine::Gltf
