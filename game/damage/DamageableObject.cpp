/*
 * Tracks a part's health from its starting value down to a single death. A hit passes through
 * SetDamage, which clamps it, lowers Health, tells the listeners and calls Death once nothing is
 * left; Kill reaches Death without the clamp. InitDamageObject must run before the first hit,
 * because the health fraction is measured against the value it records.
 */
#include "damage/DamageableObject.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "common/ActionExtentions.h"

namespace Torvan {

void DamageableObject::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Health", Health);
  v.Visit("MaxDamage", MaxDamage);
}

void DamageableObject::OnCreate() { InitDamageObject(); }

Engine::MeshFilter* DamageableObject::MeshFilter() const {
  if (!_MeshFilter) _MeshFilter = GetComponent<Engine::MeshFilter>();
  return _MeshFilter.Get();
}

glm::vec3 DamageableObject::LocalCenterPoint() const {
  if (_LocalCenterPoint) return *_LocalCenterPoint;
  const Engine::MeshFilter* filter = MeshFilter();
  const Engine::Mesh* mesh = filter ? filter->SharedMesh.Get() : nullptr;
  // An empty mesh has no mean; zero until real vertices appear.
  if (!mesh || mesh->Vertices.empty()) return glm::vec3(0.0f);
  glm::vec3 sum(0.0f);
  for (const glm::vec3& vertex : mesh->Vertices) sum += vertex;
  _LocalCenterPoint = sum / static_cast<float>(mesh->Vertices.size());
  return *_LocalCenterPoint;
}

void DamageableObject::InitDamageObject() {
  // A repeated call after damage would otherwise take the reduced Health as the new 100 %
  // reference.
  if (_IsInited) return;
  _IsInited = true;
  _InitHealth = Health;
  _HealthPercent = 1.0f;
}

float DamageableObject::GetClampedDamage(float damage) const {
  // Written as a negated comparison so that NaN, which fails every ordering test, also ends up as
  // 0.
  if (!(damage >= 0.0f)) return 0.0f;
  if (damage > MaxDamage) return MaxDamage;
  return damage;
}

void DamageableObject::SetDamage(float damage) {
  if (IsDead()) return;
  // Tested before the clamp, which would turn NaN into 0 and report an empty hit without any log
  // line.
  if (std::isnan(damage)) {
    Engine::Log::Error("DamageableObject \"{}\": damage is NaN, ignored", GetSceneObject().Name);
    return;
  }
  // With Health 20, MaxDamage 30 and damage 50, hit is 30, Health becomes -10, the fraction is
  // held at 0 and listeners receive -30.
  const float hit = GetClampedDamage(damage);
  Health -= hit;
  // InitHealth is 0 only if Health was raised after a dead start; the clamp keeps that at 1.
  _HealthPercent = std::clamp(Health / _InitHealth, 0.0f, 1.0f);
  ActionExtentions::SafeInvoke(OnChangeHealthAction, -hit);
  if (IsDead()) Death();
}

void DamageableObject::Kill() {
  if (IsDead()) return;
  // Raised before Health is zeroed because the loss is read from it, so listeners still see the
  // old health here.
  ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
  _HealthPercent = 0.0f;
  Health = 0.0f;
  Death();
}

void DamageableObject::Death() {
  ActionExtentions::SafeInvoke(OnDeathAction);
  DoDeath();
}

}  // namespace Torvan
