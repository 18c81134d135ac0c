#pragma once
// Game-wide settings: display units and the vehicles a player can drive.

#include <vector>

#include "Engine/Data/Asset.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "common/Enums.h"

namespace Torvan::GameBalance {

class GameSettings : public Engine::Asset {
 public:
  /// Unit system for speeds shown to the player (KM: km/h, Mile: mph).
  MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;
  /// Vehicle templates in the order a player is given or cycles through them; may be empty.
  /// Element type becomes the vehicle controller once it exists.
  std::vector<Engine::Handle<Engine::Component>> AvailableVehicles;

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan::GameBalance
