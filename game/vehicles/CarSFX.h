#pragma once
// A car's own sounds over the vehicle's: engine layers cross-faded by the revs, turbo whine and
// blow-off, the boost loop and backfire bangs.

#include <array>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "vehicles/VehicleSFX.h"

namespace Torvan {

class CarController;

/// With one to three engine clips, each plays on its own copy of EngineSourceRef, all pitched
/// from MinEnginePitch to MaxEnginePitch by the revs; low owns the bottom 0.3 of the rev range,
/// medium 0.3–0.6, high the rest, each fading in over 0.2 below its band and out over 0.3 above.
/// Without engine clips EngineSourceRef keeps its own clip and only its pitch follows the revs;
/// clips without EngineSourceRef: "Engine source is NULL" and no engine sound. Below a vehicle
/// that is not a car: "[<object>] CarSFX without CarController in parent", and it switches off.
class CarSFX : public VehicleSFX {
 public:
  // ---- authored ----
  Engine::Handle<Engine::AudioSource> EngineSourceRef;
  Engine::Handle<Engine::AudioClip> LowEngineClip;
  Engine::Handle<Engine::AudioClip> MediumEngineClip;
  Engine::Handle<Engine::AudioClip> HighEngineClip;
  float MinEnginePitch = 0.5f;  ///< at the engine's MinRPM
  float MaxEnginePitch = 1.5f;  ///< at the engine's MaxRPM
  Engine::Handle<Engine::AudioSource> TurboSource;  ///< the whine loop
  Engine::Handle<Engine::AudioClip> TurboBlowOffClip;
  float MaxBlowOffVolume = 0.5f;             ///< at full turbo pressure
  float MinTimeBetweenBlowOffSounds = 1;     ///< s of real time
  float MaxTurboVolume = 0.5f;               ///< whine at full pressure
  float MinTurboPith = 0.5f;                 ///< whine pitch at no pressure
  float MaxTurboPith = 1.5f;                 ///< whine pitch at full pressure
  Engine::Handle<Engine::AudioSource> BoostSource;  ///< the boost loop
  std::vector<Engine::Handle<Engine::AudioClip>> BackFireClips;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  void UpdateEngine();
  void UpdateTurbo();
  void UpdateBoost();
  /// One of BackFireClips at random, once at full volume.
  void OnBackFire();

  // ---- run-time state, read-only ----
  CarController* Car() const { return _Car.Get(); }
  const std::vector<float>& EngineSourcesRanges() const { return _EngineSourcesRanges; }
  const std::vector<Engine::Handle<Engine::AudioSource>>& EngineSources() const { return _EngineSources; }
  float LastBlowOffTime() const { return _LastBlowOffTime; }

 private:
  void BuildEngineSources();
  /// 0..1 volume of engine layer `i` at rev share `x`.
  float LayerVolume(std::size_t i, float x) const;

  Engine::Handle<CarController> _Car;
  float _LastBlowOffTime = 0;
  std::vector<float> _EngineSourcesRanges{1.0f};
  std::vector<Engine::Handle<Engine::AudioSource>> _EngineSources;
};

}  // namespace Torvan
