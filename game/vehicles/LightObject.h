#pragma once
// One lamp: a glass part whose light source, glass look and glow follow its on/off state.

#include "Engine/Render/Light.h"
#include "Engine/Render/Material.h"
#include "Engine/Scene/Routine.h"
#include "damage/GlassDO.h"
#include "vehicles/CarLightTypes.h"

namespace Torvan {

/// Switching changes the LightGO object's activity and the glass: a hard lamp swaps its glass
/// slot between OnLightMaterial and the unlit glass; a soft lamp keeps OnLightMaterial in place
/// and fades the renderer's emission colour. A broken lamp is dark for good: Switch turns it off
/// and never on, and its light source stays inactive.
class LightObject : public GlassDO {
 public:
  // ---- authored ----
  Torvan::CarLightType CarLightType = Torvan::CarLightType::Main;  ///< the lighting set it joins
  /// Light source whose object is active exactly while the lamp is on; absent: none.
  Engine::Handle<Engine::Light> LightGO;
  /// Glass of a lit lamp; absent: a hard lamp shows the renderer's default look when lit.
  Engine::Handle<Engine::Material> OnLightMaterial;
  bool IsSoftSwitch = false;  ///< fade the glass emission instead of swapping materials
  float OnSwitchSpeed = 10;   ///< fade-in rate, fraction of the fade per second, > 0
  float OffSwitchSpeed = 2;   ///< fade-out rate, fraction of the fade per second, > 0
  float Intensity = 2;        ///< emission brightness of a lit soft lamp, 0..
  bool EnableOnStart = false;  ///< on from its first frame

  void Reflect(Engine::FieldVisitor& v) override;
  /// Once: the glass set-up, then the unlit glass is remembered for hard switching.
  void InitDamageObject() override;
  /// Applies the start state (EnableOnStart) at once, without fading.
  void OnStart() override;
  /// The glass breaks, then the light source goes dark; LightIsOn is left as it was.
  void DoDeath() override;

  /// Switches the lamp; a dead lamp only goes off. Nothing happens when the state is unchanged,
  /// also with `forceSwitch`, which makes a soft lamp jump to its end colour at once.
  void Switch(bool value, bool forceSwitch);
  /// Toggles at once: Switch(!LightIsOn, true).
  void Switch() { Switch(!_LightIsOn, true); }
  /// Prepares a soft lamp (initialising it first if need be): its glass slot takes
  /// OnLightMaterial for good. Nothing for a hard lamp or one without a renderer.
  void TryInitSoftSwitch();

  // ---- run-time state ----
  bool LightIsOn() const { return _LightIsOn; }
  /// Set once soft switching is ready; soft lamps fade only then.
  Engine::Material* MaterialForSoftSwitch() const { return _MaterialForSoftSwitch.Get(); }
  /// The emission colour the lamp last gave its renderer (RGBA), black before any.
  const glm::vec4& MaterialBlock() const { return _MaterialBlock; }
  bool SoftSwitchCoroutine() const { return static_cast<bool>(_SoftSwitchCoroutine); }

 private:
  Engine::Routine SoftSwitch(bool value, bool forceSwitch);
  void HardSwitch();
  void ApplyEmission(const glm::vec4& color);

  Engine::Handle<Engine::Material> _UnlitGlass;  // the authored glass, survives the slot's copy being dropped
  Engine::Handle<Engine::Material> _MaterialForSoftSwitch;
  glm::vec4 _MaterialBlock{0, 0, 0, 1};
  Engine::RoutineHandle _SoftSwitchCoroutine;
  bool _LightIsOn = false;
};

}  // namespace Torvan
