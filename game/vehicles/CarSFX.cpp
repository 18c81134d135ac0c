/*
 * Turns the state of a car into sound each frame. OnStart finds the car and builds one audio
 * source per engine clip; OnUpdate then sets volumes and pitches from engine speed and turbo
 * pressure, and starts or stops the boost loop. Backfires arrive through the car's event instead
 * of the update. Blow-offs and backfires are one-shots on the shared OtherEffectsSource and stay
 * silent without it.
 */
#include "vehicles/CarSFX.h"

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "common/MathExtentions.h"
#include "vehicles/CarController.h"

namespace Torvan {

void CarSFX::Reflect(Engine::FieldVisitor& v) {
  VehicleSFX::Reflect(v);
  v.Visit("EngineSourceRef", EngineSourceRef);
  v.Visit("LowEngineClip", LowEngineClip);
  v.Visit("MediumEngineClip", MediumEngineClip);
  v.Visit("HighEngineClip", HighEngineClip);
  v.Visit("MinEnginePitch", MinEnginePitch);
  v.Visit("MaxEnginePitch", MaxEnginePitch);
  v.Visit("TurboSource", TurboSource);
  v.Visit("TurboBlowOffClip", TurboBlowOffClip);
  v.Visit("MaxBlowOffVolume", MaxBlowOffVolume);
  v.Visit("MinTimeBetweenBlowOffSounds", MinTimeBetweenBlowOffSounds);
  v.Visit("MaxTurboVolume", MaxTurboVolume);
  v.Visit("MinTurboPith", MinTurboPith);
  v.Visit("MaxTurboPith", MaxTurboPith);
  v.Visit("BoostSource", BoostSource);
  v.Visit("BackFireClips", BackFireClips);
}

void CarSFX::OnStart() {
  VehicleSFX::OnStart();
  // The base start may end without having started; nothing is bound or built then.
  if (!Started()) return;
  _Car = dynamic_cast<CarController*>(Vehicle());
  if (!_Car) {
    Engine::Log::Error("[{}] CarSFX without CarController in parent", GetSceneObject().Name);
    SetEnabled(false);
    return;
  }
  // Silences loops the engine has no use for, since UpdateBoost and UpdateTurbo return early for
  // them and would not stop them.
  if (!_Car->Engine.EnableBoost && BoostSource) BoostSource->Stop();
  if (!_Car->Engine.EnableTurbo && TurboSource) TurboSource->Stop();
  _Car->BackFireAction.Add(*this, [this] { OnBackFire(); });
  BuildEngineSources();
}

void CarSFX::BuildEngineSources() {
  std::vector<Engine::AudioClip*> clips;
  for (const auto* clip : {&LowEngineClip, &MediumEngineClip, &HighEngineClip}) {
    if (*clip) clips.push_back(clip->Get());
  }
  // Upper band ends of the layers, matched by index to the clips in low, medium, high order.
  // Missing clips leave no gap: low and high alone get 0.3 and 1. A single clip keeps the default
  // 1.
  if (clips.size() == 3) _EngineSourcesRanges = {0.3f, 0.6f, 1.0f};
  if (clips.size() == 2) _EngineSourcesRanges = {0.3f, 1.0f};
  if (clips.empty()) return;
  Engine::AudioSource* reference = EngineSourceRef.Get();
  if (!reference) {
    Engine::Log::Error("Engine source is NULL");
    return;
  }
  bool referenceUsed = false;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    Engine::AudioSource* source = nullptr;
    // A reference that already holds this clip becomes the layer itself instead of being copied.
    // It is moved behind its siblings.
    if (reference->Clip.Get() == clips[i]) {
      source = reference;
      referenceUsed = true;
      Engine::Transform& node = source->GetTransform();
      if (const Engine::Transform* parent = node.Parent()) node.SetSiblingIndex(parent->Children().size() - 1);
    } else {
      source = GetScene().Instantiate(*reference, reference->GetTransform().Parent());
      if (!source) continue;
      source->Clip.Reset(clips[i]);
      source->Play();
    }
    source->GetSceneObject().Name = fmt::format("Engine source ({})", i);
    _EngineSources.emplace_back(source);
  }
  // Only after the loop, because the reference is the template for each copy.
  if (!referenceUsed) GetScene().Destroy(*reference);
}

void CarSFX::OnUpdate() {
  VehicleSFX::OnUpdate();
  if (!_Car) return;
  UpdateEngine();
  UpdateTurbo();
  UpdateBoost();
}

float CarSFX::LayerVolume(std::size_t i, float x) const {
  const float upper = _EngineSourcesRanges[i];
  if (i >= 1) {
    const float lower = _EngineSourcesRanges[i - 1];
    if (x < lower) return MathExtentions::Clamp((x - (lower - 0.2f)) / 0.2f);
  }
  if (x > upper) return MathExtentions::Clamp((upper + 0.3f - x) / 0.3f);
  return 1.0f;
}

void CarSFX::UpdateEngine() {
  const EngineConfig& engine = _Car->Engine;
  const float span = engine.MaxRPM - engine.MinRPM;
  // Share of the rev range, 0 when MaxRPM does not exceed MinRPM, which avoids a division by zero.
  // With 700 to 7000 rev/min, 3850 gives 3150 / 6300 = 0.5 and, at the default pitches, a pitch of
  // 1.
  const float x = span > 0 ? MathExtentions::Clamp((_Car->EngineRPM() - engine.MinRPM) / span) : 0.0f;
  const float pitch = MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * x;
  if (_EngineSources.empty()) {
    if (EngineSourceRef) EngineSourceRef->Pitch = pitch;
    return;
  }
  if (_EngineSources.size() < 2) return;
  for (std::size_t i = 0; i < _EngineSources.size() && i < _EngineSourcesRanges.size(); ++i) {
    Engine::AudioSource* source = _EngineSources[i].Get();
    if (!source) continue;
    source->Pitch = pitch;
    source->Volume = LayerVolume(i, x);
    // A layer faded to nothing is stopped, and played again once its volume rises above 0.
    if (Engine::Approximately(source->Volume, 0)) {
      if (source->IsPlaying()) source->Stop();
    } else if (source->Volume > 0 && !source->IsPlaying()) {
      source->Play();
    }
  }
}

void CarSFX::UpdateTurbo() {
  if (!_Car->Engine.EnableTurbo || !TurboSource) return;
  const float t = MathExtentions::Clamp(_Car->CurrentTurbo());
  TurboSource->Volume = MaxTurboVolume * t;
  TurboSource->Pitch = MinTurboPith + (MaxTurboPith - MinTurboPith) * t;
  // Blow-off needs pressure above 0.2 together with a lifted throttle or a running gear change.
  const bool released = _Car->CurrentAcceleration() < 0.2f || _Car->InChangeGear();
  if (_Car->CurrentTurbo() > 0.2f && released && RealNow() - _LastBlowOffTime > MinTimeBetweenBlowOffSounds) {
    if (OtherEffectsSource && TurboBlowOffClip) {
      // Uses the unclamped pressure: 0.6 at the default volume plays at 0.3.
      OtherEffectsSource->PlayOneShot(TurboBlowOffClip.Get(), MaxBlowOffVolume * _Car->CurrentTurbo());
    }
    // The wait restarts even when no clip or source was there to play.
    _LastBlowOffTime = RealNow();
  }
}

void CarSFX::UpdateBoost() {
  if (!_Car->Engine.EnableBoost || !BoostSource) return;
  // The IsPlaying tests turn a state read every frame into one start and one stop.
  if (_Car->InBoost() && !BoostSource->IsPlaying()) BoostSource->Play();
  if (!_Car->InBoost() && BoostSource->IsPlaying()) BoostSource->Stop();
}

void CarSFX::OnBackFire() {
  // An empty list must leave here, since the pick below indexes it. A picked entry without a clip
  // is silent.
  if (BackFireClips.empty() || !OtherEffectsSource) return;
  const int pick = GetScene().GetRuntime().GetRandom().Range(0, static_cast<int>(BackFireClips.size()));
  if (Engine::AudioClip* clip = BackFireClips[static_cast<std::size_t>(pick)].Get()) {
    OtherEffectsSource->PlayOneShot(clip, 1.0f);
  }
}

}  // namespace Torvan
