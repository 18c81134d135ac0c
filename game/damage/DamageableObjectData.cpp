#include "damage/DamageableObjectData.h"

namespace Torvan {

DamageableObjectData::DamageableObjectData(Torvan::DamageableObject& part) : DamageableObject(&part) {}

void DamageableObjectData::TrySetMaxDamage(float damage) {
  if (damage > Damage) Damage = damage;
}

void DamageableObjectData::ApplyDamage() {
  // A part torn off and destroyed during the collision simply takes nothing.
  if (Damage > 0.0f && DamageableObject) DamageableObject->SetDamage(Damage);
  Damage = 0.0f;
}

}  // namespace Torvan
