#pragma once
// A glass pane (of the body or of a lamp) that breaks when its health runs out.

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "damage/DamageableObject.h"

namespace Torvan {

/// Intact until its health runs out, then broken for good: the glass slot of the renderer on
/// its own object shows BrokenGlassMaterial (without one the renderer is switched off), the
/// shards object comes on and plays, and DestroyClip sounds once where the pane is. A pane
/// without a renderer still releases its shards and sound.
class GlassDO : public DamageableObject {
 public:
  // ---- authored ----
  /// Shown in the glass slot once broken; absent: the pane vanishes.
  Engine::Handle<Engine::Material> BrokenGlassMaterial;
  /// Shards effect, its object kept inactive until the pane breaks; absent: no shards.
  Engine::Handle<Engine::ParticleSystem> ShardsParticles;
  /// Slot of the renderer that is the glass, 0..; a slot the renderer lacks is one error line
  /// at initialisation, and the broken pane then vanishes instead of showing the material.
  std::int32_t GlassMaterialIndex = 0;
  /// Breaking sound, played once at full volume; absent: silent.
  Engine::Handle<Engine::AudioClip> DestroyClip;

  void Reflect(Engine::FieldVisitor& v) override;
  /// A negative GlassMaterialIndex, for the reader to report.
  std::string OnLoaded() override;

  /// Once: the base's set-up, then the shards object is switched off and the renderer's
  /// per-object material copies are taken.
  void InitDamageObject() override;
  /// The pane breaks; the base calls it once, at death.
  void DoDeath() override;

  // ---- run-time state ----
  /// The renderer on the pane's own object, found at initialisation; nullptr without one.
  Engine::MeshRenderer* Renderer() const { return _Renderer.Get(); }
  /// The renderer's own copies of its materials, by slot, taken at initialisation; the glass
  /// slot holds BrokenGlassMaterial once broken.
  const std::vector<Engine::Handle<Engine::Material>>& Materials() const { return _Materials; }
  /// The intact glass: the copy in the glass slot at initialisation. Absent without a renderer
  /// or such a slot, and once broken (the renderer drops its copy as the slot changes).
  Engine::Material* DefaultGlassMaterial() const { return _DefaultGlassMaterial.Get(); }
  /// The pane has broken.
  bool IsBroken() const { return _Broken; }

 private:
  bool HasGlassSlot() const;
  void ShowBroken(Engine::MeshRenderer& renderer);
  void ReleaseShards();
  void PlayBreakSound();

  Engine::Handle<Engine::MeshRenderer> _Renderer;
  std::vector<Engine::Handle<Engine::Material>> _Materials;
  Engine::Handle<Engine::Material> _DefaultGlassMaterial;
  bool _Broken = false;
};

}  // namespace Torvan
