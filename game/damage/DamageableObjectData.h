#pragma once
// The strongest hit one part took during the current collision, applied once at its end.

#include "Engine/Scene/Handle.h"
#include "damage/DamageableObject.h"

namespace Torvan {

/// Copied by value into the deformation's per-collision list.
struct DamageableObjectData {
  /// The part; reads absent once the part is destroyed.
  Engine::Handle<Torvan::DamageableObject> DamageableObject;
  /// Strongest damage gathered so far, >= 0; 0 when nothing is pending.
  float Damage = 0.0f;

  DamageableObjectData() = default;
  /// Pending damage starts at 0.
  explicit DamageableObjectData(Torvan::DamageableObject& part);

  /// Keeps the larger of `damage` and the pending damage.
  void TrySetMaxDamage(float damage);
  /// Applies the pending damage through the part's SetDamage when it is above 0 and the part
  /// still exists, then clears it in every case.
  void ApplyDamage();
};

}  // namespace Torvan
