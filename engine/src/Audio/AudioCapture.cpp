/*
 * Turns the unscaled time of each presented frame into a matching number of stereo frames mixed
 * into _Samples, and saves those as a 16-bit WAV file.
 */
#include "Engine/Audio/AudioCapture.h"

#include <cmath>

#include <sndfile.h>

#include "Engine/Audio/AudioWorld.h"
#include "Engine/Core/Log.h"

namespace Engine {

AudioCapture::AudioCapture(Runtime& runtime, int sampleRate) : _Runtime(runtime), _Mixer(sampleRate) {}

void AudioCapture::Present() {
  const double dt = _Runtime.GetTime().UnscaledDeltaTime;
  // A NaN or infinite step would stay in _Owed and spoil every later call.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // _Owed carries the fraction of a frame over to the next call, so rounding down loses no time.
  // At 44100 Hz and 1/64 s, 689.0625 frames are due: 689 are mixed, 0.0625 waits, and the 16th
  // call mixes 690.
  _Owed += dt * _Mixer.SampleRate();
  const double whole = std::floor(_Owed);
  _Owed -= whole;
  _Mixer.Mix(_Runtime.Audio(), static_cast<std::size_t>(whole), _Samples);
}

bool AudioCapture::WriteWav(const std::filesystem::path& path) const {
  SF_INFO info{};
  info.samplerate = _Mixer.SampleRate();
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
  if (!file) {
    Log::Error("audio: \"{}\" cannot be written ({})", path.string(), sf_strerror(nullptr));
    return false;
  }
  const auto frames = static_cast<sf_count_t>(FrameCount());
  // Counted in frames, not single floats; a smaller count than asked for means a partial file,
  // which stays on disk.
  const bool complete = sf_writef_float(file, _Samples.data(), frames) == frames;
  sf_close(file);
  if (!complete) Log::Error("audio: \"{}\" was not written completely", path.string());
  return complete;
}

}  // namespace Engine
