#pragma once
// The root settings asset, loaded by the name "Settings".

#include "Engine/Data/Asset.h"
#include "Engine/Scene/Handle.h"

namespace Torvan::GameBalance {

class AdsSettings;
class GameSettings;
class ResourcesSettings;

class Settings : public Engine::Asset {
 public:
  /// Game-wide settings asset; expected to be set.
  Engine::Handle<Torvan::GameBalance::GameSettings> GameSettings;
  /// Templates the game instantiates; expected to be set.
  Engine::Handle<Torvan::GameBalance::ResourcesSettings> ResourcesSettings;
  /// The advertising provider and the game's identifiers; optional (without it adverts fail).
  Engine::Handle<Torvan::GameBalance::AdsSettings> AdsSettings;

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan::GameBalance
