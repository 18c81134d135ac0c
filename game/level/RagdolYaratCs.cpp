/*
 * Runs a one-shot reaction to a trigger contact. OnTriggerEnter filters by the entering object's
 * layer, latches _hasTriggered and then calls SwapDriver, PopAirbag and StartEffects in the same
 * call. The steps share nothing but the authored handles and test each one before use, so a partly
 * filled script still carries out the rest.
 */
#include "level/RagdolYaratCs.h"

#include "Engine/Audio/AudioSource.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/ScaleJiggle.h"
#include "Engine/Scene/SceneObject.h"
#include "common/MaskExtentions.h"
#include "damage/DamageableObject.h"

namespace Torvan {

namespace {

void SetActiveIfSet(const Engine::Handle<Engine::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

void PlayIfSet(const Engine::Handle<Engine::AudioSource>& source) {
  if (source) source->Play();
}

}  // namespace

void RagdolYaratCs::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("prefab", prefab);
  v.Visit("surucuparca1", surucuparca1);
  v.Visit("surucuparca2", surucuparca2);
  v.Visit("airbag", airbag);
  v.Visit("tetiklemeKatmanlari", tetiklemeKatmanlari);
  v.Visit("tetiklemeKatmanlari2", tetiklemeKatmanlari2);
  v.Visit("motorKapat", motorKapat);
  v.Visit("vfxListesi", vfxListesi);
  v.Visit("patlamaSes", patlamaSes);
  v.Visit("yanmaSes", yanmaSes);
}

void RagdolYaratCs::OnStart() {
  if (airbag) airbag->GetSceneObject().SetActive(false);
}

void RagdolYaratCs::OnTriggerEnter(Engine::Collider& other) {
  if (_hasTriggered) return;
  const int layer = other.GetSceneObject().Layer();
  // Either mask is enough: with masks 8 and 0, layer 3 passes, while layer 4 returns and leaves
  // the latch open for a later collider.
  if (!MaskExtentions::LayerInMask(tetiklemeKatmanlari, layer) &&
      !MaskExtentions::LayerInMask(tetiklemeKatmanlari2, layer)) {
    return;
  }
  // Set before the steps, so another enter call, even one raised while they run, returns at the
  // top.
  _hasTriggered = true;
  SwapDriver();
  PopAirbag();
  StartEffects();
}

void RagdolYaratCs::SwapDriver() {
  SetActiveIfSet(surucuparca1, false);
  SetActiveIfSet(surucuparca2, true);
  SetActiveIfSet(prefab, true);
}

void RagdolYaratCs::PopAirbag() {
  Engine::ScaleJiggle* jiggle = airbag.Get();
  if (!jiggle) return;
  // Reverses the switch-off done in OnStart before the animation is started on the object.
  jiggle->GetSceneObject().SetActive(true);
  jiggle->StartGrowing(false);
  jiggle->StartShrinking();
}

void RagdolYaratCs::StartEffects() {
  // Sounds and engine kill depend on entries with a ParticleSystem: a list without one plays no
  // sound and leaves motorKapat alone.
  for (const Engine::Handle<Engine::SceneObject>& entry : vfxListesi) {
    if (!entry) continue;
    Engine::ParticleSystem* effect = entry->GetComponent<Engine::ParticleSystem>();
    if (!effect) {
      entry->SetActive(true);
      continue;
    }
    effect->Play();
    PlayIfSet(patlamaSes);
    PlayIfSet(yanmaSes);
    // A dead part ignores the kill, so repeating it for every effect is harmless.
    if (motorKapat) motorKapat->Kill();
  }
}

}  // namespace Torvan
