#pragma once
// Grounds of a painted terrain: one per texture layer, looked up through a baked grid of the
// dominant layer per splat-map cell.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/TerrainData.h"
#include "vehicles/IGroundEntity.h"

namespace Torvan {

/// Ground of one texture layer.
struct TerrainGroundConfig {
  /// Author's label.
  std::string Caption;
  /// Index of the terrain's painted layer, 0..255 (data files outside that range: error line,
  /// the old value stays).
  std::uint8_t TextureIndex = 0;
  /// The ground of that layer.
  GroundConfigPtr GroundConfig = std::make_shared<Torvan::GroundConfig>();

  void Reflect(Engine::FieldVisitor& v);
};

/// On the object that carries the terrain (its TerrainCollider). The grid is baked at authoring
/// time (CacheDominantTextures, `torvan bake-ground`) and saved with the scene; at run time only
/// the lookup table and the terrain references are built, and a lookup reads one cell.
class TerrainGroundEntity : public IGroundEntity {
 public:
  /// Ground of layers without an entry, of positions off the grid, and of an unbaked terrain.
  GroundConfigPtr DefaultConfig = std::make_shared<GroundConfig>();
  /// Ground per texture layer; the first entry for a layer wins.
  std::vector<TerrainGroundConfig> GroundConfigs;

  // Baked by CacheDominantTextures; data files hold them, people do not edit them.
  /// Dominant layer per cell, at x × width + z; width² cells (data files: two hex digits a cell).
  std::vector<std::uint8_t> DominateTextures;
  /// m, world size of one cell along x; > 0 once baked.
  float StepX = 0;
  /// m, world size of one cell along z; > 0 once baked.
  float StepZ = 0;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Builds GroundConfigsDictionary (duplicate layers: one error line each, first kept) and finds
  /// the terrain. A grid that does not fit the terrain (baked for another resolution) is an
  /// error line and is ignored: every position then yields DefaultConfig.
  void OnCreate() override;

  /// The ground of the cell under `position` (world): the entry of its dominant layer, else
  /// DefaultConfig. Positions off the grid on either axis, non-finite positions and an unbaked
  /// grid give DefaultConfig.
  const GroundConfigPtr& GetGroundConfig(const glm::vec3& position) const override;

  /// "Cache dominant textures": bakes StepX, StepZ and DominateTextures from the terrain's
  /// painted layers (the first layer with the greatest weight wins; 0 when all weigh 0) and logs
  /// "Dominant textures cached". Works outside a running scene too. Without a terrain, terrain
  /// data or painted layers: one error line, false, and nothing changes.
  bool CacheDominantTextures();

  /// Cells per side of the splat map of the terrain on this object; 0 without one.
  int SplatWidth() const;
  /// Layer-index -> ground table built at creation.
  const std::unordered_map<std::uint8_t, GroundConfigPtr>& GroundConfigsDictionary() const {
    return _GroundConfigsDictionary;
  }
  /// The terrain found at creation (absent without one) and its data.
  Engine::TerrainCollider* Terrain() const { return _Terrain.Get(); }
  Engine::TerrainData* TerrainData() const { return _TerrainData.Get(); }
  /// World position of the terrain's corner, at creation.
  const glm::vec3& TerrainPos() const { return _TerrainPos; }

  /// The grid as text, two hex digits per cell; Decode returns false on malformed text.
  static std::string EncodeCells(const std::vector<std::uint8_t>& cells);
  static bool DecodeCells(const std::string& text, std::vector<std::uint8_t>& cells);

 private:
  std::unordered_map<std::uint8_t, GroundConfigPtr> _GroundConfigsDictionary;
  Engine::Handle<Engine::TerrainCollider> _Terrain;
  Engine::Handle<Engine::TerrainData> _TerrainData;
  glm::vec3 _TerrainPos{0};
  int _Width = 0;  // cells per side of a usable grid; 0 when the grid is unusable
};

}  // namespace Torvan
