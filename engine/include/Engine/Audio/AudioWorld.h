#pragma once
// The audio state the game reads and a backend presents: sources, the listener, one-shots at a
// point, and each frame's list of sounding voices.

#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Audio/AudioVoice.h"
#include "Engine/Runtime.h"

namespace Engine {

class AudioListener;
class AudioSource;

/// Owned by the runtime and stepped as one of its systems, after the render world. Its
/// presentation advances every playing source and one-shot by the frame's game time × pitch
/// and then publishes the voices; a backend presented after it mirrors them, and without one
/// the game runs the same, silent.
///
/// The registries hold exactly the enabled sources and listeners on active objects, in the
/// order they were enabled; the components register themselves. A span read from them is good
/// until the next component is enabled or disabled; the voice lists until the next presentation.
class AudioWorld final : public System {
 public:
  static constexpr int MaxPointVoices = 64;  ///< one-shots at a point; a new one past this drops the oldest
  static constexpr int DefaultAudibleVoices = 32;

  explicit AudioWorld(Runtime& runtime);
  ~AudioWorld() override;

  /// Advances sources and one-shots, picks the listener and publishes Voices and Stopped.
  void Present() override;

  /// Plays `clip` once at `position` (m, world), fully 3D with the default distances, at
  /// `volume` (clamped 0..1) and pitch 1. It is a voice, not an object: nothing can stop it.
  /// A missing clip or a non-finite position is one error line and nothing plays.
  void PlayClipAtPoint(AudioClip* clip, const glm::vec3& position, float volume = 1);
  /// One-shots at a point still sounding.
  int PointVoiceCount() const { return static_cast<int>(_PointVoices.size()); }

  /// 0..1, scales every voice. Out-of-range values are clamped; non-finite ones are one error
  /// line and the volume stays.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return _MasterVolume; }

  /// At most this many voices (1..256; out of range is clamped) are heard at once: past it the
  /// quietest by final gain are published Virtual (ties keep the earlier voice audible).
  void SetAudibleVoiceLimit(int voices);
  int AudibleVoiceLimit() const { return _AudibleVoiceLimit; }

  /// The listener that counts: the first enabled one; nullptr when none is.
  AudioListener* ActiveListener() const { return _Listeners.empty() ? nullptr : _Listeners.front(); }
  std::span<AudioSource* const> Sources() const { return _Sources; }
  std::span<AudioListener* const> Listeners() const { return _Listeners; }

  /// The listener's pose at the last presentation.
  const AudioListenerPose& Listener() const { return _Pose; }
  /// m/s, the listener's motion over the last presentation's frame; 0 when it did not exist before.
  const glm::vec3& ListenerVelocity() const { return _ListenerVelocity; }
  /// Voices sounding after the last presentation, sources in registration order first.
  std::span<const AudioVoice> Voices() const { return _Voices; }
  /// Voices of the presentation before the last one that are gone now.
  std::span<const AudioVoiceStop> Stopped() const { return _Stopped; }

  // Registration, called by the components. Adding twice or removing an unknown one does nothing.
  void AddSource(AudioSource& source);
  void RemoveSource(AudioSource& source);
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);

 private:
  struct PointVoice {
    AudioPlayback Playback;
    glm::vec3 Position{0};
  };
  /// How one voice sounds this frame: its owner's fields made usable.
  struct VoiceLook {
    glm::vec3 Position{0};
    float Volume = 1;  ///< mute and one-shot scale applied, master and distance not yet
    float Pitch = 1;
    float SpatialBlend = 0;
    float MinDistance = 1;
    float MaxDistance = 500;
    float Rolloff = 1;
    float DopplerLevel = 0;
    bool Loop = false;
    bool Halted = false;  ///< the position holds
  };

  void UpdateListener(double dt);
  /// The source's fields for this frame; a non-finite one becomes its default (one error line per source).
  VoiceLook LookOf(AudioSource& source, bool timeStopped) const;
  /// Shifts the look's pitch by the source's motion since the last presentation and records where it is now.
  void ApplyDoppler(AudioSource& source, VoiceLook& look, double dt);
  /// Marks the quietest voices past the audible limit Virtual.
  void LimitVoices();
  void AdvanceSource(AudioSource& source, double dt, bool timeStopped);
  void AdvancePointVoices(double dt, bool timeStopped);
  /// Advances `playback` by dt × pitch and publishes it (a voice that ran out is still
  /// published in its first frame); true when it ran out.
  bool Step(AudioPlayback& playback, const VoiceLook& look, double dt);
  /// Stopped = voices published last time that are gone now.
  void CollectStopped();

  Runtime& _Runtime;
  std::vector<AudioSource*> _Sources;
  std::vector<AudioListener*> _Listeners;
  std::vector<PointVoice> _PointVoices;
  std::vector<AudioVoice> _Voices;
  std::vector<AudioVoiceStop> _Stopped;
  std::vector<AudioVoiceStop> _Published;  // last presentation's voices by id, ReachedEnd when they ran out
  std::vector<AudioVoiceStop> _Current;    // this presentation's, swapped with _Published to keep both buffers
  std::vector<std::uint64_t> _ReachedEnd;  // voices that ran out in this presentation
  AudioListenerPose _Pose;
  glm::vec3 _ListenerVelocity{0};
  std::vector<std::size_t> _ByLoudness;  // scratch of LimitVoices
  int _AudibleVoiceLimit = DefaultAudibleVoices;
  bool _HadListenerPose = false;
  float _MasterVolume = 1;
  std::uint64_t _NextVoiceId = 1;
  bool _ReportedListeners = false;
};

}  // namespace Engine
