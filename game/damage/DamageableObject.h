#pragma once
// Base of every vehicle part that has health and can be destroyed.

#include <limits>
#include <optional>

#include <glm/vec3.hpp>

#include "Engine/Render/MeshFilter.h"
#include "Engine/Scene/Component.h"
#include "common/Action.h"

namespace Torvan {

/// Keeps a part's health, limits what one hit can take, and reports health changes and death.
/// A part dies once: SetDamage and Kill ignore a dead part, and nothing gives health back.
class DamageableObject : public Engine::Component {
 public:
  /// Current health; the authored value is the starting health (100 % reference). Any float.
  float Health = 100.0f;
  /// Most damage one SetDamage call can take, >= 0; infinity (data files: "inf") means no limit.
  float MaxDamage = std::numeric_limits<float>::infinity();

  /// Raised with the health lost by a hit, as a number <= 0.
  Action<float> OnChangeHealthAction;
  /// Raised once, when the part dies.
  Action<> OnDeathAction;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Derived parts that override this must call DamageableObject::OnCreate().
  void OnCreate() override;

  /// True once InitDamageObject has run.
  bool IsInited() const { return _IsInited; }
  /// Health at initialisation (the 100 % reference); 0 before.
  float InitHealth() const { return _InitHealth; }
  /// Health / InitHealth within 0..1; 1 after initialisation.
  float HealthPercent() const { return _HealthPercent; }
  /// Health is at most 0.
  bool IsDead() const { return Health <= 0.0f; }

  /// The MeshFilter on this part's own object, looked up again on every read while absent.
  Engine::MeshFilter* MeshFilter() const;
  /// Mean of the shared mesh's vertices in the part's local space, cached on the first read
  /// that finds one, so later mesh edits do not move it. Zero, and not cached, while the part
  /// has no mesh filter, no shared mesh, or a mesh without vertices.
  glm::vec3 LocalCenterPoint() const;

  /// One-time set-up: records InitHealth = Health and HealthPercent = 1. Does nothing once
  /// inited. Overrides perform this first.
  virtual void InitDamageObject();
  /// Applies one hit of `damage`, clamped to 0..MaxDamage: lowers Health (which may go
  /// negative), updates HealthPercent, raises OnChangeHealthAction with the loss and, when
  /// health reaches 0 or less, dies. No effect on a dead part. NaN: one error line, no effect.
  virtual void SetDamage(float damage);
  /// Kills a living part at once: reports the whole remaining health lost, sets Health and
  /// HealthPercent to 0, then dies. No effect on a dead part.
  virtual void Kill();
  /// Raises OnDeathAction, then runs DoDeath; health is left as it is.
  virtual void Death();
  /// The part's own reaction to dying; nothing in the base.
  virtual void DoDeath() {}
  /// 0 for a negative (or NaN) damage, MaxDamage above it, else `damage`.
  virtual float GetClampedDamage(float damage) const;

 protected:
  void SetIsInited(bool value) { _IsInited = value; }
  void SetInitHealth(float value) { _InitHealth = value; }
  void SetHealthPercent(float value) { _HealthPercent = value; }

 private:
  bool _IsInited = false;
  float _InitHealth = 0.0f;
  float _HealthPercent = 0.0f;
  mutable Engine::Handle<Engine::MeshFilter> _MeshFilter;
  mutable std::optional<glm::vec3> _LocalCenterPoint;
};

}  // namespace Torvan
