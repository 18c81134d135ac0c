#pragma once
// The sound of any vehicle: wheels rolling and skidding by ground, suspension knocks, impacts and
// scrapes.

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "vehicles/GroundConfig.h"

namespace Torvan {

class VehicleController;

/// An impact or scrape sound for the layers in CollisionMask and speeds in [Min, Max).
struct ColissionEvent {
  Engine::Handle<Engine::AudioClip> AudioClip;
  std::int32_t CollisionMask = 0;  ///< layer bits
  float MinMagnitudeCollision = 0;  ///< m/s, inclusive
  float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();  ///< m/s, exclusive; may be "inf"

  void Reflect(Engine::FieldVisitor& v);
};

/// The looping source of one kind of ground and what this frame's wheels on it ask of it.
struct WheelSoundData {
  Engine::Handle<Engine::AudioSource> Source;
  float Slip = 0;               ///< largest SlipNormalized of this frame's wheels on the ground
  std::int32_t WheelsCount = 0;  ///< living wheels on the ground this frame
};

/// The looping source of one scrape clip and when a contact last fed it.
struct FrictionSoundData {
  Engine::Handle<Engine::AudioSource> Source;
  float LastFrictionTime = 0;  ///< s of game time
};

/// Sits below a vehicle and only listens: every frame it reads the vehicle's state, and it
/// hears the vehicle's collisions. One looping source per kind of ground (not per wheel), one
/// per scrape clip; every one-shot plays through OtherEffectsSource. Without a VehicleController
/// on its object or above: "[<object>] VehicleSFX without VehicleController in parent", and it
/// switches itself off.
class VehicleSFX : public Engine::Component {
 public:
  // ---- authored ----
  float LowSuspensionForce = 0.2f;  ///< knock level for LowSuspensionClip
  Engine::Handle<Engine::AudioClip> LowSuspensionClip;
  float MediumSuspensionForce = 0.4f;
  Engine::Handle<Engine::AudioClip> MediumSuspensionClip;
  float HighSuspensionForce = 0.6f;
  Engine::Handle<Engine::AudioClip> HighSuspensionClip;
  float MinTimeBetweenSuspensionSounds = 0.2f;  ///< s before the same knock plays again
  /// Required: the template of the wheel sources (its own volume is set to 0; never played).
  Engine::Handle<Engine::AudioSource> WheelsEffectSourceRef;
  float MinTimeBetweenCollisions = 0.1f;  ///< s between two impact sounds
  /// m/s of impact for full volume when no event with a finite upper bound matched.
  float DefaultMagnitudeDivider = 20;
  Engine::Handle<Engine::AudioClip> DefaultCollisionClip;
  std::vector<ColissionEvent> CollisionEvents;  ///< first match wins
  /// Required: the first scrape source; its clip is the first scrape sound, further ones are
  /// added on its object.
  Engine::Handle<Engine::AudioSource> FrictionEffectSourceRef;
  float PlayFrictionTime = 0.5f;  ///< s a scrape lasts after the last contact that fed it
  Engine::Handle<Engine::AudioClip> DefaultFrictionClip;
  std::vector<ColissionEvent> FrictionEvents;  ///< first match wins
  /// Required: plays every one-shot (knocks, impacts; blow-off and backfire of a car).
  Engine::Handle<Engine::AudioSource> OtherEffectsSource;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  void UpdateWheels();
  void UpdateFrictions();
  void UpdateSuspension();
  /// An impact sound for a collision that began, by the other party's layer and the speed.
  void PlayCollisionSound(VehicleController& vehicle, const Engine::Collision& collision);
  /// A lasting contact: a scrape while the vehicle moves and the other party does not ride along.
  void PlayCollisionStayAction(VehicleController& vehicle, const Engine::Collision& collision);
  void PlayFrictionSound(const Engine::Collision& collision, float magnitude);
  /// The first CollisionEvents entry for `layer` and speed, with its upper bound as divider
  /// (DefaultMagnitudeDivider for an open band); else DefaultCollisionClip and that divider.
  Engine::AudioClip* GetClipForCollision(std::int32_t layer, float collisionMagnitude, float& magnitudeDivider) const;
  /// The same over FrictionEvents; DefaultFrictionClip without a match.
  Engine::AudioClip* GetClipForFriction(std::int32_t layer, float collisionMagnitude) const;

  // ---- run-time state, read-only ----
  VehicleController* Vehicle() const { return _Vehicle.Get(); }
  const std::map<const GroundConfig*, WheelSoundData>& WheelSounds() const { return _WheelSounds; }
  const std::map<const Engine::AudioClip*, FrictionSoundData>& FrictionSounds() const { return _FrictionSounds; }
  Engine::AudioClip* CurrentFrictionClip() const { return _CurrentFrictionClip.Get(); }
  float LastCollisionTime() const { return _LastCollisionTime; }

 protected:
  /// Whether start found the vehicle; a derived start returns at once when not.
  bool Started() const { return _Started; }
  /// s of game time, s since the level loaded, s of real time.
  float Now() const;
  float SinceLevelLoad() const;
  float RealNow() const;
  float FrameTime() const;
  /// Vehicle speed ÷ 30 m/s, clamped to 0..1.
  float SpeedFactor() const;

 private:
  static Engine::AudioClip* ClipFor(const std::vector<ColissionEvent>& events, std::int32_t layer, float magnitude,
                                    const ColissionEvent** matched);

  Engine::Handle<VehicleController> _Vehicle;
  // Keyed by the ground a wheel reports; the shared config lives as long as its entry here.
  std::map<const GroundConfig*, WheelSoundData> _WheelSounds;
  std::vector<GroundConfigPtr> _HeldGrounds;
  std::map<const Engine::AudioClip*, FrictionSoundData> _FrictionSounds;
  Engine::Handle<Engine::AudioClip> _CurrentFrictionClip;
  float _LastCollisionTime = 0;
  std::map<const Engine::AudioClip*, float> _LastPlaySoundTime;
  bool _Started = false;
};

}  // namespace Torvan
