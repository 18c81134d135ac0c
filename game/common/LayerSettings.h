#pragma once
// Three physics layer masks, kept as project data; nothing in the game reads them yet.

#include <cstdint>

#include "Engine/Data/Asset.h"

namespace Torvan::GameBalance {

class LayerSettings : public Engine::Asset {
 public:
  /// Layers of the car-reset triggers; bit n set = layer n (32-bit mask).
  std::int32_t ResetCarTrigger = 0;
  /// Layers that count as road; bit n set = layer n.
  std::int32_t RoadMask = 0;
  /// Layers of vehicles; bit n set = layer n.
  std::int32_t VehicleMask = 0;

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan::GameBalance
