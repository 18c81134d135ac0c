/*
 * Tells wheels which ground lies under a point of a painted terrain. CacheDominantTextures reduces
 * the paint weights to one byte per cell, Reflect stores that grid as hex text, and OnCreate
 * checks it against the terrain and builds the layer table. GetGroundConfig then turns a position
 * into a cell, the cell into a layer and the layer into a ground. The bake, the size check and the
 * lookup share the cell order x * width + z, so a change to it must be made in each of them and
 * needs a new bake.
 */
#include "vehicles/TerrainGroundEntity.h"

#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

void TerrainGroundConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("Caption", Caption);
  // Read through a wider integer so that a bad value can be seen: 300 forced straight into a byte
  // would quietly become layer 44.
  std::int32_t index = TextureIndex;
  v.Visit("TextureIndex", index);
  if (index >= 0 && index <= 255) {
    TextureIndex = static_cast<std::uint8_t>(index);
  } else {
    Engine::Log::Error("TerrainGroundConfig \"{}\": TextureIndex {} is outside 0..255", Caption, index);
  }
  VisitGroundConfig(v, "GroundConfig", GroundConfig);
}

void TerrainGroundEntity::Reflect(Engine::FieldVisitor& v) {
  IGroundEntity::Reflect(v);
  VisitGroundConfig(v, "DefaultConfig", DefaultConfig);
  v.Visit("GroundConfigs", GroundConfigs);
  // The grid travels as text: a byte list as JSON numbers would be several times larger.
  std::string cells = EncodeCells(DominateTextures);
  v.Visit("DominateTextures", cells);
  // A visitor that leaves the text alone gets the same grid back, because decoding undoes
  // EncodeCells.
  if (!DecodeCells(cells, DominateTextures)) {
    Engine::Log::Error("TerrainGroundEntity: DominateTextures is not a hex grid; bake it again");
    DominateTextures.clear();
  }
  v.Visit("StepX", StepX);
  v.Visit("StepZ", StepZ);
}

std::string TerrainGroundEntity::EncodeCells(const std::vector<std::uint8_t>& cells) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(cells.size() * 2);
  for (std::uint8_t cell : cells) {
    // The high half of the byte goes first, as DecodeCells expects: 31 becomes "1f".
    text.push_back(Digits[cell >> 4]);
    text.push_back(Digits[cell & 15]);
  }
  return text;
}

bool TerrainGroundEntity::DecodeCells(const std::string& text, std::vector<std::uint8_t>& cells) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.size() % 2 != 0) return false;
  // Decoding fills a separate vector, so malformed text leaves the caller's cells untouched. Empty
  // text is valid and gives an empty grid.
  std::vector<std::uint8_t> decoded(text.size() / 2);
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    decoded[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  cells = std::move(decoded);
  return true;
}

int TerrainGroundEntity::SplatWidth() const {
  const auto* collider = GetComponent<Engine::TerrainCollider>();
  const Engine::TerrainData* data = collider ? collider->Data.Get() : nullptr;
  // Cells lie between samples, so there is one fewer per side: a resolution of 513 gives 512
  // cells. Below 2 samples there is no cell at all.
  return data && data->Resolution >= 2 ? data->Resolution - 1 : 0;
}

void TerrainGroundEntity::OnCreate() {
  _GroundConfigsDictionary.clear();
  for (const TerrainGroundConfig& entry : GroundConfigs) {
    if (_GroundConfigsDictionary.contains(entry.TextureIndex)) {
      Engine::Log::Error("[TerrainGroundDetection.GroundConfigs] The value [{}] is already in the dictionary",
                         entry.TextureIndex);
      continue;
    }
    // The table copies the pointer, not the record: later edits to a record show up in lookups,
    // while a pointer replaced in GroundConfigs does not.
    _GroundConfigsDictionary.emplace(entry.TextureIndex, entry.GroundConfig);
  }
  _Terrain = GetComponent<Engine::TerrainCollider>();
  _TerrainData = _Terrain ? _Terrain->Data : nullptr;
  _TerrainPos = GetTransform().Position();
  if (!_TerrainData) {
    Engine::Log::Error("[{}] TerrainGroundEntity without a TerrainCollider and its data", GetSceneObject().Name);
  }

  _Width = SplatWidth();
  const auto cells = static_cast<std::size_t>(_Width) * static_cast<std::size_t>(_Width);
  if (DominateTextures.empty()) {
    _Width = 0;  // never baked: everything is the default ground
  } else if (DominateTextures.size() != cells || !(StepX > 0) || !(StepZ > 0)) {
    Engine::Log::Error("[{}] TerrainGroundEntity: the baked grid does not fit the terrain; bake it again",
                       GetSceneObject().Name);
    _Width = 0;
  }
}

// The result refers to a pointer held by this entity, so a caller that keeps the ground must copy
// the GroundConfigPtr.
const GroundConfigPtr& TerrainGroundEntity::GetGroundConfig(const glm::vec3& position) const {
  if (_Width == 0 || !Engine::IsFinite(position)) return DefaultConfig;
  const float fx = (position.x - _TerrainPos.x) / StepX;
  const float fz = (position.z - _TerrainPos.z) / StepZ;
  // Checked per axis: a position past the z edge must not wrap into the next row of cells.
  if (!(fx > -1.0f && fx < static_cast<float>(_Width)) || !(fz > -1.0f && fz < static_cast<float>(_Width))) {
    return DefaultConfig;
  }
  const auto ix = static_cast<std::int32_t>(fx);  // truncation towards zero
  const auto iz = static_cast<std::int32_t>(fz);
  // With the terrain at the origin, steps of 2 m and a width of 512, the point x = 7, z = 3 gives
  // 3.5 and 1.5, so cell (3, 1) at index 3 * 512 + 1 = 1537.
  const std::uint8_t layer = DominateTextures[static_cast<std::size_t>(ix * _Width + iz)];
  const auto found = _GroundConfigsDictionary.find(layer);
  return found != _GroundConfigsDictionary.end() ? found->second : DefaultConfig;
}

bool TerrainGroundEntity::CacheDominantTextures() {
  const auto* collider = GetComponent<Engine::TerrainCollider>();
  const Engine::TerrainData* data = collider ? collider->Data.Get() : nullptr;
  const std::string& name = GetSceneObject().Name;
  if (!data) {
    Engine::Log::Error("[{}] Cache dominant textures: no TerrainCollider with terrain data on this object", name);
    return false;
  }
  if (data->Layers.empty()) {
    Engine::Log::Error("[{}] Cache dominant textures: terrain \"{}\" has no painted layers", name, data->Name);
    return false;
  }
  const int width = SplatWidth();
  // A cell is one byte, so layer indices above 255 could not be stored.
  if (width <= 0 || data->Layers.size() > 256) {
    Engine::Log::Error("[{}] Cache dominant textures: terrain \"{}\" has no usable splat map", name, data->Name);
    return false;
  }
  // The failure returns are all above this point, so a refused bake cannot leave new steps beside
  // an old grid.
  StepX = data->Size.x / static_cast<float>(width);
  StepZ = data->Size.z / static_cast<float>(width);  // the splat map is square
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    for (int z = 0; z < width; ++z) {
      // The half-cell offset samples the middle of the cell: with 2 m steps, cell 3 is read at 7
      // m.
      const std::vector<float> weights = data->LayerWeightsAt((static_cast<float>(x) + 0.5f) * StepX,
                                                              (static_cast<float>(z) + 0.5f) * StepZ);
      std::size_t dominant = 0;
      for (std::size_t layer = 1; layer < weights.size(); ++layer) {
        // The strict comparison keeps the lower index on a tie: weights 0.4, 0.4, 0.2 give layer
        // 0.
        if (weights[layer] > weights[dominant]) dominant = layer;
      }
      cells[static_cast<std::size_t>(x * width + z)] = static_cast<std::uint8_t>(dominant);
    }
  }
  DominateTextures = std::move(cells);
  _Width = width;  // a bake in a running scene takes effect at once
  Engine::Log::Info("Dominant textures cached");
  return true;
}

}  // namespace Torvan
