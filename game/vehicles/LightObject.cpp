/*
 * Drives one lamp's glass and light source from a single on/off flag. Switch is the centre: it
 * updates the flag, then swaps the glass material through HardSwitch or changes the emission
 * colour, either at once or over several frames in the SoftSwitch routine. A soft lamp needs
 * TryInitSoftSwitch first, otherwise only its light source reacts.
 */
#include "vehicles/LightObject.h"

#include <algorithm>

#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Time.h"

namespace Torvan {

void LightObject::Reflect(Engine::FieldVisitor& v) {
  GlassDO::Reflect(v);
  v.Visit("CarLightType", CarLightType);
  v.Visit("LightGO", LightGO);
  v.Visit("OnLightMaterial", OnLightMaterial);
  v.Visit("IsSoftSwitch", IsSoftSwitch);
  v.Visit("OnSwitchSpeed", OnSwitchSpeed);
  v.Visit("OffSwitchSpeed", OffSwitchSpeed);
  v.Visit("Intensity", Intensity);
  v.Visit("EnableOnStart", EnableOnStart);
}

void LightObject::InitDamageObject() {
  // A repeated call must not run the capture below again: the slot may hold OnLightMaterial by
  // then, and that would be remembered as the unlit glass.
  if (IsInited()) return;
  GlassDO::InitDamageObject();
  const Engine::MeshRenderer* renderer = Renderer();
  if (renderer && GlassMaterialIndex >= 0 && static_cast<std::size_t>(GlassMaterialIndex) < renderer->Materials.size()) {
    _UnlitGlass = renderer->Materials[static_cast<std::size_t>(GlassMaterialIndex)];
  }
}

void LightObject::OnStart() {
  // Switch ignores an unchanged state, so the flag is first set to the opposite. With
  // EnableOnStart false it becomes true, and Switch(false) then really turns the light source off.
  _LightIsOn = !EnableOnStart;
  Switch(EnableOnStart, true);
}

void LightObject::TryInitSoftSwitch() {
  if (!IsSoftSwitch) return;
  // Initialisation has to come before SetMaterial, while the slot still holds the authored glass.
  if (!IsInited()) InitDamageObject();
  Engine::MeshRenderer* renderer = Renderer();
  if (!renderer) return;
  _MaterialForSoftSwitch = OnLightMaterial;
  if (GlassMaterialIndex >= 0) renderer->SetMaterial(GlassMaterialIndex, OnLightMaterial.Get());
}

void LightObject::Switch(bool value, bool forceSwitch) {
  const bool on = value && !IsDead();
  if (on == _LightIsOn) return;
  _LightIsOn = on;
  if (Renderer()) {
    if (IsSoftSwitch) {
      // A running fade is stopped first, so that two routines do not write the emission colour in
      // turns.
      if (_SoftSwitchCoroutine) StopRoutine(_SoftSwitchCoroutine);
      _SoftSwitchCoroutine = {};
      if (_MaterialForSoftSwitch) {
        if (forceSwitch || !IsActiveAndEnabled()) {
          ApplyEmission(on ? glm::vec4(Intensity) : glm::vec4(0, 0, 0, 1));
        } else {
          _SoftSwitchCoroutine = StartRoutine(SoftSwitch(on, forceSwitch));
        }
      }
    } else if (!IsDead()) {
      HardSwitch();
    }
  }
  if (Engine::Light* light = LightGO.Get()) light->GetSceneObject().SetActive(on);
}

void LightObject::HardSwitch() {
  Engine::MeshRenderer* renderer = Renderer();
  if (!renderer || GlassMaterialIndex < 0) return;
  renderer->SetMaterial(GlassMaterialIndex, _LightIsOn ? OnLightMaterial.Get() : _UnlitGlass.Get());
}

Engine::Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
  // Fades always start from the ends, never from a half-lit colour, so a quick on-off blinks.
  const glm::vec4 start = value ? glm::vec4(0, 0, 0, Intensity) : glm::vec4(1, 1, 1, 1);
  const glm::vec4 end = value ? glm::vec4(Intensity) : glm::vec4(0, 0, 0, 1);
  const float rate = value ? OnSwitchSpeed : OffSwitchSpeed;
  for (float t = 0; !forceSwitch && t < 1;) {
    ApplyEmission(start + (end - start) * std::clamp(t, 0.0f, 1.0f));
    // Progress is scaled by frame time: at rate 2 and 0.02 s per frame, t grows by 0.04, so the
    // fade lasts about 25 frames or 0.5 s.
    t += rate * GetScene().GetRuntime().GetTime().DeltaTime;
    co_await Engine::WaitFrame{};
  }
  ApplyEmission(end);
  _SoftSwitchCoroutine = {};
}

void LightObject::ApplyEmission(const glm::vec4& color) {
  _MaterialBlock = color;
  if (Engine::MeshRenderer* renderer = Renderer()) renderer->SetEmissionOverride(color);
}

void LightObject::DoDeath() {
  GlassDO::DoDeath();
  if (Engine::Light* light = LightGO.Get()) light->GetSceneObject().SetActive(false);
}

}  // namespace Torvan
