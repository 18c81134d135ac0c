#include "vehicles/GearboxConfig.h"

namespace Torvan {

void GearboxConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("ChangeUpGearTime", ChangeUpGearTime);
  v.Visit("ChangeDownGearTime", ChangeDownGearTime);
  v.Visit("AutomaticGearBox", AutomaticGearBox);
  v.Visit("GearsRatio", GearsRatio);
  v.Visit("MainRatio", MainRatio);
  v.Visit("HasRGear", HasRGear);
  v.Visit("ReversGearRatio", ReversGearRatio);
}

}  // namespace Torvan
