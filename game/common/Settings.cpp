/*
 * Passes the root asset's links to the other settings assets, by name, to a visitor.
 */
#include "common/Settings.h"

#include "common/AdsSettings.h"
#include "common/GameSettings.h"
#include "common/ResourcesSettings.h"

namespace Torvan::GameBalance {

void Settings::Reflect(Engine::FieldVisitor& v) {
  Engine::Asset::Reflect(v);
  v.Visit("GameSettings", GameSettings);
  v.Visit("ResourcesSettings", ResourcesSettings);
  // Visited unconditionally, though this handle may be unset.
  v.Visit("AdsSettings", AdsSettings);
}

}  // namespace Torvan::GameBalance
