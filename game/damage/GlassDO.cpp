/*
 * Swaps a pane from intact to broken once, with shards and sound. InitDamageObject must come
 * first: it hides the shards object and fills _Materials so that an element's index is its
 * renderer slot. DoDeath then works from that list, putting the broken material in the glass slot
 * or, when that can't be done, switching the renderer off. The shards and the sound don't depend
 * on the renderer, so they follow in either case.
 */
#include "damage/GlassDO.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Audio/AudioWorld.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

namespace {

// Slots the renderer draws: its listed materials, or the mesh's slots when it lists fewer.
int SlotCount(const Engine::MeshRenderer& renderer) {
  const Engine::Mesh* mesh = renderer.DrawnMesh();
  const int listed = static_cast<int>(renderer.Materials.size());
  // One listed material on a mesh with three submeshes gives 3; the result is capped at MaxSlots,
  // and a missing mesh counts as 0.
  return std::min(Engine::MeshRenderer::MaxSlots, std::max(listed, mesh ? mesh->SubMeshCount() : 0));
}

}  // namespace

void GlassDO::Reflect(Engine::FieldVisitor& v) {
  DamageableObject::Reflect(v);
  v.Visit("BrokenGlassMaterial", BrokenGlassMaterial);
  v.Visit("ShardsParticles", ShardsParticles);
  v.Visit("GlassMaterialIndex", GlassMaterialIndex);
  v.Visit("DestroyClip", DestroyClip);
}

std::string GlassDO::OnLoaded() {
  if (GlassMaterialIndex >= 0) return {};
  return fmt::format("GlassMaterialIndex {} is below 0; the broken pane will vanish", GlassMaterialIndex);
}

void GlassDO::InitDamageObject() {
  // A repeated call must not reach the loop below, which would refill _Materials and put back the
  // intact glass after a break.
  if (IsInited()) return;
  DamageableObject::InitDamageObject();
  if (Engine::ParticleSystem* shards = ShardsParticles.Get()) {
    Engine::SceneObject& shardsObject = shards->GetSceneObject();
    if (GetTransform().IsChildOf(shardsObject.GetTransform())) {
      Engine::Log::Error("GlassDO \"{}\": ShardsParticles sits on the pane or above it; left on, or the pane would go too",
                         GetSceneObject().Name);
    } else {
      shardsObject.SetActive(false);
    }
  }
  _Renderer = GetComponent<Engine::MeshRenderer>();
  Engine::MeshRenderer* renderer = _Renderer.Get();
  if (!renderer) return;
  const int slots = SlotCount(*renderer);
  _Materials.clear();
  // Every slot is taken, not just the glass, because ShowBroken needs the other copies to put them
  // back.
  for (int slot = 0; slot < slots; ++slot) _Materials.emplace_back(renderer->MaterialInstance(slot));
  if (HasGlassSlot()) {
    _DefaultGlassMaterial = _Materials[static_cast<std::size_t>(GlassMaterialIndex)];
  } else {
    Engine::Log::Error("GlassDO \"{}\": GlassMaterialIndex {} is not one of the renderer's {} slots",
                       GetSceneObject().Name, GlassMaterialIndex, slots);
  }
}

bool GlassDO::HasGlassSlot() const {
  // Also false while _Materials is empty, as it is before initialisation or without a renderer.
  return GlassMaterialIndex >= 0 && static_cast<std::size_t>(GlassMaterialIndex) < _Materials.size();
}

void GlassDO::DoDeath() {
  // Death is public, so a second call must not break the pane again.
  if (_Broken) return;
  // Set before the effects run, so a call arriving during them finds the pane already broken.
  _Broken = true;
  if (Engine::MeshRenderer* renderer = Renderer()) ShowBroken(*renderer);
  ReleaseShards();
  PlayBreakSound();
}

void GlassDO::ShowBroken(Engine::MeshRenderer& renderer) {
  if (!BrokenGlassMaterial || !HasGlassSlot()) {
    renderer.SetEnabled(false);
    return;
  }
  // With GlassMaterialIndex 1 of three slots, only entry 1 changes here; entries 0 and 2 keep the
  // copies taken at initialisation, and the loop compares all three with what is drawn.
  _Materials[static_cast<std::size_t>(GlassMaterialIndex)] = BrokenGlassMaterial.Get();
  // Only slots that differ are set: setting a slot drops the renderer's copy in it, which the
  // other slots still draw with. A copy something else replaced meanwhile is left to it.
  for (std::size_t slot = 0; slot < _Materials.size(); ++slot) {
    Engine::Material* material = _Materials[slot].Get();
    const int index = static_cast<int>(slot);
    // An empty entry is skipped, so a slot whose copy no longer exists isn't cleared.
    if (material && renderer.DrawnMaterial(index) != material) renderer.SetMaterial(index, material);
  }
}

void GlassDO::ReleaseShards() {
  Engine::ParticleSystem* shards = ShardsParticles.Get();
  if (!shards) return;
  // The object was switched off at initialisation, so it has to come on before the effect is
  // played.
  shards->GetSceneObject().SetActive(true);
  shards->Play();
}

void GlassDO::PlayBreakSound() {
  Engine::AudioClip* clip = DestroyClip.Get();
  if (!clip) return;
  GetScene().GetRuntime().Audio().PlayClipAtPoint(clip, GetTransform().Position(), 1.0f);
}

}  // namespace Torvan
