#pragma once
// A software mix of the audio world's voices: what the listener hears, as stereo samples.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Engine/Audio/AudioVoice.h"

namespace Engine {

class AudioWorld;

/// Mixes the voices an audio world publishes into interleaved stereo frames, for runs without
/// a sound device (an offline capture) and for tests that listen to the result.
///
/// Each voice keeps its own read position, started at 0 when the voice starts, moved to the
/// voice's Time when it is seeked and when it comes back from silence (paused or virtual), and
/// advanced by its pitch between presentations; clips are read with linear interpolation at
/// any sample rate. Gain, pan and pitch changes glide over RampSeconds, so a per-frame change,
/// a voice turned virtual and a voice stopped mid-sample never click; a voice that ran to its
/// end plays out what remains of its clip. A mono voice is panned by constant power towards its
/// direction (PanPosition); a stereo clip plays unpanned.
class AudioMixer {
 public:
  static constexpr float RampSeconds = 0.005f;  ///< s for a full-scale change of gain or pan

  /// `sampleRate` Hz of the mix, 8000..192000 (out of range is clamped).
  explicit AudioMixer(int sampleRate = 44100);

  int SampleRate() const { return _SampleRate; }

  /// Appends `frames` stereo frames (left, right; each held within -1..1) of what `world`'s
  /// listener hears from the voices of its last presentation.
  void Mix(const AudioWorld& world, std::size_t frames, std::vector<float>& out);

  /// Voices the mixer still reads or fades out.
  int VoiceCount() const { return static_cast<int>(_Voices.size()); }

 private:
  struct Voice {
    Handle<AudioClip> Clip;
    double Position = 0;  ///< frames into the clip
    float Left = 0, Right = 0;              ///< gains now
    float TargetLeft = 0, TargetRight = 0;  ///< gains to glide to
    float Pitch = 1, TargetPitch = 1;
    bool Loop = false;
    bool Halted = false;   ///< paused or virtual: silent once faded, position follows the core
    bool Seen = false;     ///< in this presentation's voice list
    bool PlaysOut = false; ///< gone from the list after reaching its end: plays to the clip's end
  };

  void Follow(const AudioWorld& world);
  /// Adds `frames` stereo frames of `voice` into `out`; false when it is done.
  bool Render(Voice& voice, float* out, std::size_t frames) const;

  std::unordered_map<std::uint64_t, Voice> _Voices;
  int _SampleRate;
};

}  // namespace Engine
