/*
 * Passes the display unit and the vehicle list to a field visitor, after the base asset's own
 * fields.
 */
#include "common/GameSettings.h"

#include "vehicles/VehicleController.h"

namespace Torvan::GameBalance {

void GameSettings::Reflect(Engine::FieldVisitor& v) {
  Engine::Asset::Reflect(v);
  v.Visit("EnumMeasurementSystem", EnumMeasurementSystem);
  v.Visit("AvailableVehicles", AvailableVehicles);
}

}  // namespace Torvan::GameBalance
