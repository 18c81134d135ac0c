/*
 * Passes the three layer masks to a field visitor, after the base asset's own fields.
 */
#include "common/LayerSettings.h"

namespace Torvan::GameBalance {

void LayerSettings::Reflect(Engine::FieldVisitor& v) {
  Engine::Asset::Reflect(v);
  v.Visit("ResetCarTrigger", ResetCarTrigger);
  v.Visit("RoadMask", RoadMask);
  v.Visit("VehicleMask", VehicleMask);
}

}  // namespace Torvan::GameBalance
