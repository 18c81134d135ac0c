/*
 * Turns the vehicle's state into sound in two ways. Each frame OnUpdate reads the wheels and the
 * speed, mixes one looping source per ground, fades the scrape loops and fires suspension knocks.
 * Collision events subscribed in OnStart pick impact one-shots, or start a scrape loop and stamp
 * its time. Contacts therefore only feed a scrape, while UpdateFrictions sets its volume and ends
 * it once the contacts stop. Looping sources are created on first use, added to the objects of the
 * authored sources, and kept for reuse.
 */
#include "vehicles/VehicleSFX.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "common/MaskExtentions.h"
#include "common/MathExtentions.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {

// An empty handle or an asset of another type gives null, which UpdateWheels treats as a ground
// without sound.
Engine::AudioClip* AsClip(const Engine::Handle<Engine::Asset>& asset) {
  return dynamic_cast<Engine::AudioClip*>(asset.Get());
}

// A new source on `host` playing nothing yet, silent.
Engine::AudioSource& AddSource(Engine::SceneObject& host, Engine::AudioClip* clip) {
  auto* source = host.AddComponent<Engine::AudioSource>();
  source->PlayOnAwake = false;
  source->Loop = true;
  source->Clip.Reset(clip);
  return *source;
}

}  // namespace

void ColissionEvent::Reflect(Engine::FieldVisitor& v) {
  v.Visit("AudioClip", AudioClip);
  v.Visit("CollisionMask", CollisionMask);
  v.Visit("MinMagnitudeCollision", MinMagnitudeCollision);
  v.Visit("MaxMagnitudeCollision", MaxMagnitudeCollision);
}

void VehicleSFX::Reflect(Engine::FieldVisitor& v) {
  v.Visit("LowSuspensionForce", LowSuspensionForce);
  v.Visit("LowSuspensionClip", LowSuspensionClip);
  v.Visit("MediumSuspensionForce", MediumSuspensionForce);
  v.Visit("MediumSuspensionClip", MediumSuspensionClip);
  v.Visit("HighSuspensionForce", HighSuspensionForce);
  v.Visit("HighSuspensionClip", HighSuspensionClip);
  v.Visit("MinTimeBetweenSuspensionSounds", MinTimeBetweenSuspensionSounds);
  v.Visit("WheelsEffectSourceRef", WheelsEffectSourceRef);
  v.Visit("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
  v.Visit("DefaultMagnitudeDivider", DefaultMagnitudeDivider);
  v.Visit("DefaultCollisionClip", DefaultCollisionClip);
  v.Visit("CollisionEvents", CollisionEvents);
  v.Visit("FrictionEffectSourceRef", FrictionEffectSourceRef);
  v.Visit("PlayFrictionTime", PlayFrictionTime);
  v.Visit("DefaultFrictionClip", DefaultFrictionClip);
  v.Visit("FrictionEvents", FrictionEvents);
  v.Visit("OtherEffectsSource", OtherEffectsSource);
}

float VehicleSFX::Now() const { return GetScene().GetRuntime().GetTime().GameTime; }
float VehicleSFX::SinceLevelLoad() const { return GetScene().GetRuntime().GetTime().TimeSinceLevelLoad; }
float VehicleSFX::RealNow() const { return GetScene().GetRuntime().GetTime().UnscaledTime; }
float VehicleSFX::FrameTime() const { return GetScene().GetRuntime().GetTime().DeltaTime; }

float VehicleSFX::SpeedFactor() const {
  // 15 m/s gives 0.5, and 30 m/s or more gives 1. Without a vehicle it is 0, which silences
  // whatever scales with it.
  return _Vehicle ? MathExtentions::Clamp(_Vehicle->CurrentSpeed() / 30.0f) : 0.0f;
}

void VehicleSFX::OnStart() {
  _Vehicle = GetComponentInParent<VehicleController>();
  if (!_Vehicle) {
    Engine::Log::Error("[{}] VehicleSFX without VehicleController in parent", GetSceneObject().Name);
    SetEnabled(false);
    return;
  }
  _Started = true;
  _Vehicle->CollisionAction.Add(
      *this, [this](VehicleController& v, const Engine::Collision& c) { PlayCollisionSound(v, c); });
  _Vehicle->CollisionStayAction.Add(
      *this, [this](VehicleController& v, const Engine::Collision& c) { PlayCollisionStayAction(v, c); });
  if (WheelsEffectSourceRef) WheelsEffectSourceRef->Volume = 0;
  if (Engine::AudioSource* friction = FrictionEffectSourceRef.Get()) {
    friction->Volume = 0;
    // The authored source is registered under its own clip, so the first scrape with that clip
    // reuses it instead of adding a second source. It stays stopped until a contact starts it.
    _FrictionSounds[friction->Clip.Get()] = {FrictionEffectSourceRef, Now()};
    friction->Stop();
  }
}

void VehicleSFX::OnUpdate() {
  UpdateWheels();
  UpdateFrictions();
  UpdateSuspension();
}

void VehicleSFX::OnDestroy() {
  // The looping sources sit on the objects of the authored sources, which may outlive this
  // component, so they are stopped here.
  for (auto& [ground, data] : _WheelSounds) {
    if (data.Source) data.Source->Stop();
  }
  for (auto& [clip, data] : _FrictionSounds) {
    if (data.Source) data.Source->Stop();
  }
}

// Works in two passes. The first collects wheel count and largest slip per ground, the second
// moves each source towards its target and clears those figures for the next frame. Grounds no
// wheel touches any more stay in the map, so their sound fades out instead of being cut.
void VehicleSFX::UpdateWheels() {
  if (!_Vehicle) return;
  Engine::AudioSource* templateSource = WheelsEffectSourceRef.Get();
  for (const Engine::Handle<Wheel>& wheel : _Vehicle->Wheels) {
    if (!wheel || wheel->IsDead()) continue;
    const GroundConfigPtr& ground = wheel->CurrentGroundConfig();
    if (!ground || !templateSource) continue;
    auto found = _WheelSounds.find(ground.get());
    if (found == _WheelSounds.end()) {
      Engine::AudioSource& source = AddSource(templateSource->GetSceneObject(), AsClip(ground->IdleAudioClip));
      source.PlayOnAwake = templateSource->PlayOnAwake;
      source.SpatialBlend = templateSource->SpatialBlend;
      source.Volume = 0;
      // The map is keyed by raw pointer. Holding the shared config keeps that address valid and
      // stops another config from taking it over.
      _HeldGrounds.push_back(ground);
      found = _WheelSounds.emplace(ground.get(), WheelSoundData{Engine::Handle<Engine::AudioSource>(&source)}).first;
    }
    WheelSoundData& data = found->second;
    data.WheelsCount += 1;
    // The worst wheel decides, so a single skidding wheel is heard even when the others roll
    // cleanly.
    data.Slip = std::max(data.Slip, wheel->SlipNormalized());
  }
  const float speedFactor = SpeedFactor();
  const float blend = MathExtentions::Clamp(FrameTime() * 10.0f);
  for (auto& [ground, data] : _WheelSounds) {
    Engine::AudioSource* source = data.Source.Get();
    if (!source) continue;
    const bool slipping = data.Slip >= 0.9f;
    Engine::AudioClip* clip = AsClip(slipping ? ground->SlipAudioClip : ground->IdleAudioClip);
    // A skid is as loud as its slip: 0.9 gives 0.4, and 1.5 or more gives 1. Rolling follows the
    // vehicle's speed instead.
    float target = slipping ? MathExtentions::Clamp(data.Slip - 0.5f) : speedFactor;
    // When the ground has no clip for this state the old one stays on the source, so there is
    // still something to fade out.
    if (clip && clip != source->Clip.Get()) source->Clip.Reset(clip);
    // The wheel count is needed here: an abandoned ground has a slip of 0 and would otherwise go
    // on sounding as if a wheel rolled on it.
    if (speedFactor == 0 || data.WheelsCount == 0 || !clip) target = 0;
    // Closes part of the gap each frame. At 0.02 s per frame that is a fifth; from 0.1 s upwards
    // the clamp makes it the whole gap, so a long frame can't overshoot.
    source->Volume += (target - source->Volume) * blend;
    source->Pitch = 0.7f + 0.5f * MathExtentions::Clamp(source->Volume);
    data.Slip = 0;
    data.WheelsCount = 0;
    // The volume only creeps towards 0, so a near-zero value counts as silent and the source is
    // stopped. It starts again once the volume rises.
    if (Engine::Approximately(source->Volume, 0)) {
      if (source->IsPlaying()) source->Stop();
    } else if (!source->IsPlaying()) {
      source->Play();
    }
  }
}

void VehicleSFX::UpdateFrictions() {
  // Scrapes deepen as the vehicle slows: the pitch is 0.4 at standstill, 0.8 at 15 m/s and 1.2
  // from 30 m/s.
  const float pitch = 0.4f + 0.8f * SpeedFactor();
  const float now = Now();
  for (auto& [clip, data] : _FrictionSounds) {
    Engine::AudioSource* source = data.Source.Get();
    if (!source || !source->IsPlaying()) continue;
    const float elapsed = now - data.LastFrictionTime;
    if (elapsed > PlayFrictionTime) {
      source->Pitch = 0;
      source->Volume = 0;
      source->Stop();
    } else {
      source->Pitch = pitch;
      // The volume falls linearly with the time since the last contact. At 15 m/s, with a
      // PlayFrictionTime of 0.5 and 0.25 s gone, it is 0.5 * 0.5 = 0.25.
      source->Volume = SpeedFactor() * (1.0f - elapsed / PlayFrictionTime);
    }
  }
}

void VehicleSFX::UpdateSuspension() {
  // Nothing is played during the first half second of a level, while the suspension may still be
  // settling.
  if (!_Vehicle || SinceLevelLoad() < 0.5f) return;
  if (!LowSuspensionClip && !MediumSuspensionClip && !HighSuspensionClip) return;
  const Wheel* hardest = nullptr;
  for (const Engine::Handle<Wheel>& wheel : _Vehicle->Wheels) {
    // The difference is signed and grows with compression, so the wheel being pushed in fastest
    // wins and a rebounding one loses to it.
    if (wheel && (!hardest || wheel->SuspensionPosDiff() > hardest->SuspensionPosDiff())) hardest = wheel.Get();
  }
  if (!hardest) return;
  const Engine::WheelCollider* collider = hardest->WheelCollider();
  const float travel = collider ? collider->SuspensionDistance : 0.0f;
  // Scales the change of one physics step by the travel in metres. A change of 0.15 on 0.2 m of
  // travel gives 0.3, which with the default levels is a low knock played at volume 0.7.
  const float knock = hardest->SuspensionPosDiff() * travel * 10.0f;
  Engine::AudioClip* clip = nullptr;
  // Tested from the hardest level down. A level without a clip falls through to the next softer
  // one that has a clip.
  if (knock >= HighSuspensionForce && HighSuspensionClip) {
    clip = HighSuspensionClip.Get();
  } else if (knock >= MediumSuspensionForce && MediumSuspensionClip) {
    clip = MediumSuspensionClip.Get();
  } else if (knock >= LowSuspensionForce && LowSuspensionClip) {
    clip = LowSuspensionClip.Get();
  }
  if (!clip || !OtherEffectsSource) return;
  const float now = SinceLevelLoad();
  // The pause is kept per clip, so a soft knock does not hold back a harder one that follows at
  // once. Levels sharing the same clip also share its pause.
  if (const auto last = _LastPlaySoundTime.find(clip);
      last != _LastPlaySoundTime.end() && now - last->second < MinTimeBetweenSuspensionSounds) {
    return;
  }
  OtherEffectsSource->PlayOneShot(clip, MathExtentions::Clamp(knock + 0.4f));
  _LastPlaySoundTime[clip] = now;
}

void VehicleSFX::PlayCollisionSound(VehicleController& vehicle, const Engine::Collision& collision) {
  if (!vehicle.VehicleIsVisible()) return;
  const Engine::SceneObject* other = collision.OtherObject.Get();
  const std::int32_t layer = other ? other->Layer() : 0;
  const float now = Now();
  if (now - _LastCollisionTime < MinTimeBetweenCollisions) return;
  // Stamped before a clip is chosen, so an impact that turns out to have no sound still starts the
  // pause.
  _LastCollisionTime = now;
  float speed = glm::length(collision.RelativeVelocity);
  if (const Engine::Rigidbody* otherBody = collision.OtherRigidbody.Get(); otherBody && vehicle.RB()) {
    // With two bodies the speed is the difference of their linear velocities; against anything
    // without a body the collision's own relative velocity is used.
    speed = glm::length(vehicle.RB()->Velocity() - otherBody->Velocity());
  }
  float divider = DefaultMagnitudeDivider;
  Engine::AudioClip* clip = GetClipForCollision(layer, speed, divider);
  divider = std::clamp(divider, 0.0f, 40.0f);
  if (!clip || !OtherEffectsSource) return;
  // An impact of 10 m/s with a divider of 20 plays at half volume. A divider of 0 means full
  // volume rather than a division by zero, and the cap of 40 keeps events with a high upper bound
  // from becoming too quiet.
  OtherEffectsSource->PlayOneShot(clip, divider > 0 ? MathExtentions::Clamp(speed / divider) : 1.0f);
}

void VehicleSFX::PlayCollisionStayAction(VehicleController& vehicle, const Engine::Collision& collision) {
  if (vehicle.CurrentSpeed() < 1) return;
  if (const Engine::Rigidbody* otherBody = collision.OtherRigidbody.Get(); otherBody && vehicle.RB()) {
    const glm::vec3 relative = otherBody->Velocity() - vehicle.RB()->Velocity();
    // 25 is 5 m/s squared, so a body moving along with the vehicle, such as a load or trailer,
    // makes no scrape. The negated test also rejects a relative velocity that is not a number.
    if (!(glm::dot(relative, relative) > 25.0f)) return;
  }
  PlayFrictionSound(collision, glm::length(collision.RelativeVelocity));
}

void VehicleSFX::PlayFrictionSound(const Engine::Collision& collision, float magnitude) {
  if (!_Vehicle || _Vehicle->CurrentSpeed() < 1) return;
  const Engine::Collider* otherCollider = collision.OtherCollider.Get();
  const std::int32_t layer = otherCollider ? otherCollider->GetSceneObject().Layer() : 0;
  Engine::AudioClip* clip = GetClipForFriction(layer, magnitude);
  _CurrentFrictionClip.Reset(clip);
  auto found = _FrictionSounds.find(clip);
  if (found == _FrictionSounds.end()) {
    if (!FrictionEffectSourceRef) return;
    Engine::AudioSource& source = AddSource(FrictionEffectSourceRef->GetSceneObject(), clip);
    found = _FrictionSounds.emplace(clip, FrictionSoundData{Engine::Handle<Engine::AudioSource>(&source)}).first;
  }
  FrictionSoundData& data = found->second;
  // Only a stopped source is started, so lasting contact does not restart the loop on every
  // physics step.
  if (Engine::AudioSource* source = data.Source.Get(); source && !source->IsPlaying()) source->Play();
  // Each contact restarts the fade that UpdateFrictions computes from this time.
  data.LastFrictionTime = Now();
}

Engine::AudioClip* VehicleSFX::ClipFor(const std::vector<ColissionEvent>& events, std::int32_t layer, float magnitude,
                                       const ColissionEvent** matched) {
  // List order matters where bands overlap. Bands are half open, so with 5 to 10 and 10 to 20 a
  // speed of exactly 10 falls into the second.
  for (const ColissionEvent& e : events) {
    if (MaskExtentions::LayerInMask(e.CollisionMask, layer) && e.MinMagnitudeCollision <= magnitude &&
        magnitude < e.MaxMagnitudeCollision) {
      *matched = &e;
      return e.AudioClip.Get();
    }
  }
  *matched = nullptr;
  return nullptr;
}

Engine::AudioClip* VehicleSFX::GetClipForCollision(std::int32_t layer, float collisionMagnitude,
                                                   float& magnitudeDivider) const {
  const ColissionEvent* matched = nullptr;
  Engine::AudioClip* clip = ClipFor(CollisionEvents, layer, collisionMagnitude, &matched);
  // The decision rests on the matched entry, not on the clip: an entry without a clip mutes its
  // layers and speeds instead of falling back to the default sound.
  if (!matched) {
    magnitudeDivider = DefaultMagnitudeDivider;
    return DefaultCollisionClip.Get();
  }
  // Dividing by an infinite bound would give volume 0 at any speed, so an open band uses the
  // default divider.
  magnitudeDivider = std::isinf(matched->MaxMagnitudeCollision) ? DefaultMagnitudeDivider : matched->MaxMagnitudeCollision;
  return clip;
}

Engine::AudioClip* VehicleSFX::GetClipForFriction(std::int32_t layer, float collisionMagnitude) const {
  const ColissionEvent* matched = nullptr;
  Engine::AudioClip* clip = ClipFor(FrictionEvents, layer, collisionMagnitude, &matched);
  // As with impacts, a matching entry without a clip does not fall back to the default.
  return matched ? clip : DefaultFrictionClip.Get();
}

}  // namespace Torvan
