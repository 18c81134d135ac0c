/*
 * Passes the two player templates and the default ground detection template to a field visitor,
 * after the base asset's own fields.
 */
#include "common/ResourcesSettings.h"

#include "vehicles/GroundDetection.h"

namespace Torvan::GameBalance {

void ResourcesSettings::Reflect(Engine::FieldVisitor& v) {
  Engine::Asset::Reflect(v);
  v.Visit("PlayerControllerPrefab", PlayerControllerPrefab);
  v.Visit("PlayerControllerPrefab_ForMobile", PlayerControllerPrefab_ForMobile);
  v.Visit("DefaultGroundDetection", DefaultGroundDetection);
}

}  // namespace Torvan::GameBalance
