#pragma once
// Records what the listener hears, frame by frame, into a sound file: the audio output of a
// run without a sound device.

#include <filesystem>
#include <vector>

#include "Engine/Audio/AudioMixer.h"
#include "Engine/Runtime.h"

namespace Engine {

/// Add it to the runtime (AddSystem) after the audio world exists; each presentation it mixes
/// the frame's real time (UnscaledDeltaTime, so a paused game records silence rather than
/// nothing) of the audio world's voices with an AudioMixer. Remove it from the runtime before
/// destroying it while the runtime keeps running.
class AudioCapture final : public System {
 public:
  /// `sampleRate` Hz, as AudioMixer takes it.
  explicit AudioCapture(Runtime& runtime, int sampleRate = 44100);

  void Present() override;

  int SampleRate() const { return _Mixer.SampleRate(); }
  /// Stereo frames recorded so far.
  std::size_t FrameCount() const { return _Samples.size() / 2; }
  /// Interleaved left, right; each -1..1.
  const std::vector<float>& Samples() const { return _Samples; }

  /// Writes the recording as a 16-bit stereo WAV file; false (with one error line naming the
  /// file) when it cannot be written.
  bool WriteWav(const std::filesystem::path& path) const;

 private:
  Runtime& _Runtime;
  AudioMixer _Mixer;
  std::vector<float> _Samples;
  double _Owed = 0;  ///< frames of time not yet mixed, below one
};

}  // namespace Engine
