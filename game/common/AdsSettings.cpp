/*
 * Hands the advertising fields to the visitor under their data names, after those of the base
 * asset.
 */
#include "common/AdsSettings.h"

namespace Torvan::GameBalance {

void AdsSettings::Reflect(Engine::FieldVisitor& v) {
  Engine::Asset::Reflect(v);
  v.Visit("Provider", Provider);
  v.Visit("AndroidGameId", AndroidGameId);
  v.Visit("IOSGameId", IOSGameId);
  v.Visit("UnavailableReason", UnavailableReason);
  v.Visit("Local", Local);
}

}  // namespace Torvan::GameBalance
