#pragma once
// The one-shot crash script of a crash level's car: swaps the seated driver for a ragdoll, pops
// the airbag, starts the crash effects and sounds and kills the engine part.

#include <cstdint>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Engine {
class AudioSource;
class ScaleJiggle;
}  // namespace Engine

namespace Torvan {

class DamageableObject;

/// Sits on a trigger volume of the car. On the first frame it switches the airbag off. The first
/// collider to enter the volume whose object's layer is in either mask sets the sequence off,
/// once for the script's life: the seated driver goes, the second driver part and the ragdoll
/// come, the airbag grows and at once shrinks, then each vfxListesi entry in order either plays
/// (an entry with a ParticleSystem: it plays, both sounds start from the beginning and the engine
/// part is killed) or is switched on. Empty references are skipped.
class RagdolYaratCs : public Engine::Component {
 public:
  // ---- authored ----
  /// The ragdoll driver, inactive until the crash.
  Engine::Handle<Engine::SceneObject> prefab;
  /// The seated driver shown before the crash.
  Engine::Handle<Engine::SceneObject> surucuparca1;
  /// Second driver part, shown from the crash on.
  Engine::Handle<Engine::SceneObject> surucuparca2;
  /// The airbag's grow/jiggle animation (its object is the airbag).
  Engine::Handle<Engine::ScaleJiggle> airbag;
  /// Layers that set the crash off; bit n = layer n.
  std::int32_t tetiklemeKatmanlari = 0;
  /// More layers that set the crash off; bit n = layer n.
  std::int32_t tetiklemeKatmanlari2 = 0;
  /// The engine part killed by the crash.
  Engine::Handle<DamageableObject> motorKapat;
  /// Crash effects in order: objects with a ParticleSystem are played, others switched on.
  std::vector<Engine::Handle<Engine::SceneObject>> vfxListesi;
  /// Explosion sound.
  Engine::Handle<Engine::AudioSource> patlamaSes;
  /// Burning sound.
  Engine::Handle<Engine::AudioSource> yanmaSes;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Switches the airbag off.
  void OnStart() override;
  /// Sets the sequence off for the first entering collider on a listed layer.
  void OnTriggerEnter(Engine::Collider& other) override;

  // ---- run-time state ----
  /// The sequence has run; never cleared.
  bool hasTriggered() const { return _hasTriggered; }

 private:
  void SwapDriver();
  void PopAirbag();
  void StartEffects();

  bool _hasTriggered = false;
};

/// The same script under its second name: levels use either.
class RagdollYaratCs final : public RagdolYaratCs {};

}  // namespace Torvan
