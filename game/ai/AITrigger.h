#pragma once
// A boost zone for computer drivers, placed on a trigger volume in the level.

#include "Engine/Scene/Component.h"

namespace Torvan {

/// A driver whose car enters the volume draws once whether it boosts while inside.
class AITrigger : public Engine::Component {
 public:
  // ---- authored ----
  /// 0..1, chance that a driver entering the volume boosts while inside.
  float BoostProbability = 0;

  /// The zone can turn boost on at all.
  bool Boost() const { return BoostProbability > 0; }

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan
