#pragma once
// A sound emitter on a scene object: one clip at a time plus overlapping one-shots.

#include <cstdint>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioVoice.h"
#include "Engine/Scene/Component.h"

namespace Engine {

struct AudioSourceLimits {
  static constexpr float MaxPitch = 3;          ///< playback rate ceiling
  static constexpr float MinDistance = 0.01f;   ///< m
  static constexpr int MaxOneShots = 16;        ///< per source; a new one past this drops the oldest
  static constexpr float MaxRolloff = 10;
  static constexpr float MaxDopplerLevel = 5;
};

/// Plays its Clip, and one-shots over it, at its object's position.
///
/// The playback position lives here and advances in the audio world's presentation by the
/// frame's game time × Pitch (real time × Pitch with IgnoreTimeScale), headless too: a clip that is not looping stops at its end, and
/// what the game reads (IsPlaying, Time) never depends on a sound device.
///
/// Enabled sources on active objects are registered with the audio world; disabling or
/// destroying a source stops it and its one-shots. Run-time changes to the fields below take
/// effect at the next presentation; values out of range are then clamped into range, a
/// non-finite one is replaced by its default with one error line per source.
class AudioSource final : public Component {
 public:
  Handle<AudioClip> Clip;  ///< what Play() plays; changing it stops the playback of the old clip
  float Volume = 1;        ///< linear gain 0..1
  /// Playback rate 0..3: 1 as recorded, 2 an octave up; 0 holds the position (the voice pauses).
  float Pitch = 1;
  bool Loop = false;        ///< wrap to the start at the end instead of stopping
  bool Mute = false;        ///< silent, while the position still advances
  float SpatialBlend = 0;   ///< 0 plain 2D (no distance, no direction) .. 1 fully 3D
  float MinDistance = 1;    ///< m, 0.01..: a 3D voice is at full volume this close
  float MaxDistance = 500;  ///< m, at least MinDistance: attenuation stops falling beyond this
  /// 0..10: how fast a 3D voice fades past MinDistance; 1 is the natural inverse distance,
  /// 0 does not fade.
  float Rolloff = 1;
  /// 0..5: scales the pitch shift from the source's and the listener's motion along the line
  /// between them; 0 turns it off. The shift fades out with SpatialBlend, as 2D voices have no place.
  float DopplerLevel = 1;
  bool PlayOnAwake = true;  ///< plays Clip each time the source becomes enabled
  /// Advances by real frame time and plays on while the game is paused or slowed: music and
  /// menu sounds, whose backend playback runs at real speed, keep in step with the core then.
  bool IgnoreTimeScale = false;

  void Reflect(FieldVisitor& visitor) override;
  /// Registers with the audio world and plays when PlayOnAwake; out-of-range authored fields
  /// are first clamped into range with one error line naming the object.
  void OnEnable() override;
  /// Stops everything and unregisters.
  void OnDisable() override;

  /// Starts Clip from the beginning, also when it is already playing or paused. Without a
  /// clip nothing plays (sources are often created first and given a clip later). A source
  /// that is not enabled on an active object in a live scene refuses, with one error line per
  /// source.
  void Play();
  /// Stops the clip and every one-shot; Time returns to 0. Stopped already: nothing.
  void Stop();
  /// Holds the clip and the one-shots where they are. Not playing: nothing.
  void Pause();
  /// Resumes after Pause. Not paused: nothing.
  void UnPause();
  /// Plays `clip` once over whatever plays, at Volume × `volumeScale` (clamped 0..1), following
  /// the source's pitch, mute and position; it never loops. A missing clip is one error line.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1);

  /// Clip is playing (not paused, not stopped, Clip not changed since Play). One-shots do not count.
  bool IsPlaying() const;
  bool IsPaused() const { return _State == PlayState::Paused; }
  /// s, position in the clip now playing or paused; 0 when stopped.
  float Time() const { return static_cast<float>(_Playback.Time); }
  /// Moves the position of the clip now playing or paused to `seconds`, clamped to
  /// 0..its length (the end stops a clip that does not loop). Stopped: nothing; non-finite:
  /// one error line and nothing.
  void SetTime(float seconds);
  /// One-shots still sounding.
  int OneShotCount() const { return static_cast<int>(_OneShots.size()); }

 private:
  friend class AudioWorld;

  enum class PlayState : std::uint8_t { Stopped, Playing, Paused };
  enum ReportBit : std::uint8_t { ReportedNonFinite = 1, ReportedPlayInactive = 2 };

  void CheckAuthoredFields();
  /// Ends the clip's playback alone; one-shots go on.
  void StopClip();

  AudioPlayback _Playback;  ///< the clip's voice; its Clip is absent when stopped
  std::vector<AudioPlayback> _OneShots;
  PlayState _State = PlayState::Stopped;
  std::uint8_t _Reported = 0;  ///< ReportBit set: bad-value lines already logged
  glm::vec3 _LastPosition{0};  ///< m, world, at the last presentation, for its velocity
  bool _HasLastPosition = false;
};

}  // namespace Engine
