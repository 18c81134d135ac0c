#pragma once
// Game-wide settings: display units and the vehicles a player can drive.

#include <vector>

#include "Engine/Data/Asset.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "common/Enums.h"

namespace Torvan {
class VehicleController;
}

namespace Torvan::GameBalance {

/// The player's stored choice of units (0 kilometres, 1 miles), laid over EnumMeasurementSystem
/// when the settings load.
inline constexpr const char* MeasurementSystemPreference = "MeasurementSystem";

class GameSettings : public Engine::Asset {
 public:
  /// Unit system for speeds shown to the player (KM: km/h, Mile: mph).
  MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;
  /// Vehicle templates in the order a player is given or cycles through them; may be empty.
  std::vector<Engine::Handle<VehicleController>> AvailableVehicles;

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan::GameBalance
