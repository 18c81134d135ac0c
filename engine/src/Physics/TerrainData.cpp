/*
 * Holds a terrain as a square grid of height samples plus per-cell layer weights, and answers
 * height and layer queries against it. Prepare() runs on load: it checks the settings, generates
 * heights and weights that were not listed, and rejects lists of the wrong length. Heights are
 * stored as fractions of Size.y, and both queries compare array sizes first, so unprepared data
 * yields 0 or an empty list.
 */
#include "Engine/Physics/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Core/Noise.h"

namespace Engine {

void TerrainData::PaintRect::Reflect(FieldVisitor& visitor) {
  visitor.Visit("Layer", Layer);
  visitor.Visit("Min", Min);
  visitor.Visit("Max", Max);
}

void TerrainData::Reflect(FieldVisitor& visitor) {
  Asset::Reflect(visitor);
  visitor.Visit("Resolution", Resolution);
  visitor.Visit("Size", Size);
  visitor.Visit("Heights", Heights);
  visitor.Visit("Slope", Slope);
  visitor.Visit("Noise", Noise);
  visitor.Visit("Layers", Layers);
  visitor.Visit("Weights", Weights);
  visitor.Visit("Paint", Paint);
}

void TerrainData::OnLoaded() { Prepare(); }

bool TerrainData::Prepare() {
  if (Resolution < 2 || Resolution > 1025) {
    Log::Error("TerrainData \"{}\": Resolution {} is outside 2..1025", Name, Resolution);
    return false;
  }
  // NaN fails the comparisons, and one infinite axis makes the sum infinite.
  if (!(Size.x > 0) || !(Size.y > 0) || !(Size.z > 0) || !std::isfinite(Size.x + Size.y + Size.z)) {
    Log::Error("TerrainData \"{}\": Size must be above 0 on every axis", Name);
    return false;
  }
  const auto samples = static_cast<std::size_t>(Resolution) * Resolution;
  // Generation happens only for an empty list, so a second call keeps the heights already there.
  if (Heights.empty()) {
    // Generated: a slope rising along +z plus smooth bumps, as fractions of Size.y.
    Heights.resize(samples);
    const float rise = std::tan(glm::radians(Slope));
    for (int z = 0; z < Resolution; ++z) {
      for (int x = 0; x < Resolution; ++x) {
        // Samples span Resolution - 1 intervals, which puts the last row on the far edge:
        // Resolution 5 and Size.z 100 give rows at 0, 25, 50, 75 and 100.
        const float wz = Size.z * z / (Resolution - 1);
        const float wx = Size.x * x / (Resolution - 1);
        float metres = wz * rise;
        if (Noise > 0) metres += Noise * PerlinNoise(wx * 0.1f, wz * 0.1f);
        // With Slope 45, no noise and Size.y 50, the row at 25 stores 0.5. Anything below the
        // floor or above Size.y is flattened.
        Heights[static_cast<std::size_t>(z) * Resolution + x] = std::clamp(metres / Size.y, 0.0f, 1.0f);
      }
    }
  } else if (Heights.size() != samples) {
    Log::Error("TerrainData \"{}\": {} heights listed, {} expected", Name, Heights.size(), samples);
    return false;
  }
  const auto layers = Layers.size();
  const auto cells = static_cast<std::size_t>(CellCount());
  if (layers == 0) {
    Weights.clear();
    return true;
  }
  if (Weights.empty()) {
    Weights.assign(cells * layers, 0.0f);
    // Weights lie cell by cell, one value per layer: with 3 layers, cell 2 starts at index 6.
    // Cells begin wholly on layer 0.
    for (std::size_t cell = 0; cell < cells; ++cell) Weights[cell * layers] = 1.0f;
    for (const PaintRect& rect : Paint) {
      if (rect.Layer < 0 || static_cast<std::size_t>(rect.Layer) >= layers) {
        Log::Error("TerrainData \"{}\": Paint layer {} is not one of the {} layers", Name, rect.Layer, layers);
        continue;
      }
      for (int z = 0; z < Resolution - 1; ++z) {
        for (int x = 0; x < Resolution - 1; ++x) {
          const float cx = (x + 0.5f) * CellSize();
          const float cz = (z + 0.5f) * Size.z / (Resolution - 1);
          // A cell is painted when its centre lies in the rectangle, edges included; the
          // rectangle's y is compared with terrain z. Painting replaces the cell's weights, so
          // later rectangles win.
          if (cx < rect.Min.x || cx > rect.Max.x || cz < rect.Min.y || cz > rect.Max.y) continue;
          float* w = &Weights[(static_cast<std::size_t>(z) * (Resolution - 1) + x) * layers];
          std::fill(w, w + layers, 0.0f);
          w[rect.Layer] = 1.0f;
        }
      }
    }
  } else if (Weights.size() != cells * layers) {
    Log::Error("TerrainData \"{}\": {} weights listed, {} expected", Name, Weights.size(), cells * layers);
    Weights.clear();
    return false;
  }
  return true;
}

// Blends the four surrounding samples; points outside the terrain take the height at its edge.
float TerrainData::HeightAt(float x, float z) const {
  if (Heights.size() != static_cast<std::size_t>(Resolution) * Resolution || Resolution < 2) return 0;
  const float fx = std::clamp(x / Size.x, 0.0f, 1.0f) * (Resolution - 1);
  const float fz = std::clamp(z / Size.z, 0.0f, 1.0f) * (Resolution - 1);
  // Keeps x0 + 1 inside the grid at the far edge: with Resolution 5, fx is 4, x0 is 3 and tx is 1,
  // which reads the last sample in full.
  const int x0 = std::min(static_cast<int>(fx), Resolution - 2);
  const int z0 = std::min(static_cast<int>(fz), Resolution - 2);
  const float tx = fx - x0;
  const float tz = fz - z0;
  auto at = [&](int ix, int iz) { return Heights[static_cast<std::size_t>(iz) * Resolution + ix]; };
  const float low = at(x0, z0) * (1 - tx) + at(x0 + 1, z0) * tx;
  const float high = at(x0, z0 + 1) * (1 - tx) + at(x0 + 1, z0 + 1) * tx;
  return (low * (1 - tz) + high * tz) * Size.y;
}

// Returns a copy of the weights of the cell under the point, without blending between neighbours.
std::vector<float> TerrainData::LayerWeightsAt(float x, float z) const {
  const auto layers = Layers.size();
  if (layers == 0 || Weights.size() != static_cast<std::size_t>(CellCount()) * layers) return {};
  const int cx = std::clamp(static_cast<int>(x / CellSize()), 0, Resolution - 2);
  const int cz = std::clamp(static_cast<int>(z / (Size.z / (Resolution - 1))), 0, Resolution - 2);
  const auto first = Weights.begin() + static_cast<std::ptrdiff_t>((cz * (Resolution - 1) + cx) * layers);
  return {first, first + static_cast<std::ptrdiff_t>(layers)};
}

}  // namespace Engine
