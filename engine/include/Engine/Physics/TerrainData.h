#pragma once
// A heightfield with painted ground layers.

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Data/Asset.h"

namespace Engine {

/// Heights on a square grid of Resolution × Resolution samples spanning Size.x by Size.z, with the
/// grid's corner at the owning object's origin; heights are 0..1 of Size.y. Layers are painted
/// per cell: Weights holds Layers.size() values per cell of the (Resolution−1)² cells, row by row
/// along z then x ((z × (Resolution−1) + x) × layers + layer).
///
/// In a data file the heights may be generated instead of listed: `Slope` (degrees, rising along +z)
/// and `Noise` (m of smooth bumps); layers may be painted by `Paint`: a list of
/// {"Layer": i, "Min": [x, z], "Max": [x, z]} rectangles in metres.
class TerrainData final : public Asset {
 public:
  struct PaintRect {
    int Layer = 0;
    glm::vec2 Min{0};
    glm::vec2 Max{0};
    void Reflect(FieldVisitor& visitor);
  };

  int Resolution = 33;              ///< samples per side, 2..1025
  glm::vec3 Size{100, 10, 100};     ///< m
  std::vector<float> Heights;       ///< 0..1, Resolution² when listed
  float Slope = 0;                  ///< degrees, when Heights is empty
  float Noise = 0;                  ///< m of bumps, when Heights is empty
  std::vector<std::string> Layers;  ///< names of the painted ground layers
  std::vector<float> Weights;       ///< per cell and layer; generated from Paint when empty
  std::vector<PaintRect> Paint;     ///< rectangles of layer 1.. over layer 0

  void Reflect(FieldVisitor& visitor) override;
  void OnLoaded() override;

  /// Height in metres above the object's origin at a local (x, z), bilinear; clamped at the edges.
  float HeightAt(float x, float z) const;
  /// Weights of every layer at a local (x, z), the cell containing it; empty without layers.
  std::vector<float> LayerWeightsAt(float x, float z) const;
  int CellCount() const { return (Resolution - 1) * (Resolution - 1); }
  float CellSize() const { return Size.x / static_cast<float>(Resolution - 1); }
  /// Checks and fills derived data; false (with error lines) when the data is inconsistent.
  bool Prepare();
};

}  // namespace Engine
