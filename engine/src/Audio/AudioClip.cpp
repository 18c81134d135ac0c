/*
 * Gives a clip its samples, either decoded from a sound file or synthesised by a generator.
 * OnLoaded clamps and reports the authored fields, then Rebuild resets the sample state and takes
 * one path: Decode when File is set, otherwise Generate. A step sequence is only measured there,
 * and RenderDeferred synthesises it later. SetSamples goes round both paths and installs samples
 * handed over by code. A failing Decode leaves the clip empty, while a refused SetSamples leaves
 * it as it was.
 */
#include "Engine/Audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include <sndfile.h>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Render/RenderChecks.h"

namespace Engine {

namespace fs = std::filesystem;
using Limits = AudioClipLimits;
using RenderChecks::Clamped;

namespace {

// These bounds hold for decoded files and for SetSamples, whose refusal text spells the numbers
// out and has to change with them.
constexpr int MinSampleRate = 1000;
constexpr int MaxSampleRate = 192000;

// Lets the unique_ptr in Decode close the file on every return path; a unique_ptr does not call
// its deleter for null.
struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

/// Keeps decoded data in range: files may hold floats beyond ±1 or, broken, non-finite values.
void Sanitise(std::vector<float>& samples) {
  // The finite test comes first because std::clamp passes NaN through unchanged. 2.5 becomes 1,
  // NaN and infinities become silence.
  for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
}

/// More than two channels have no place to go in a stereo mix; they fold into one.
void FoldToMono(std::vector<float>& samples, int& channels) {
  if (channels <= 2) return;
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  // Folding in place works because a frame's result never lands on samples still to be read: with
  // 6 channels, frame 2 reads 12..17 and writes 2.
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[f * channels + c];
    // The average, unlike the sum, stays within the range of the channels it came from.
    samples[f] = sum / static_cast<float>(channels);
  }
  samples.resize(frames);
  channels = 1;
}

}  // namespace

void EngineLayerShape::Reflect(FieldVisitor& v) {
  v.Visit("Cylinders", Cylinders);
  v.Visit("Rpm", Rpm);
  v.Visit("Harmonics", Harmonics);
  v.Visit("Roughness", Roughness);
  v.Visit("Noise", Noise);
  v.Visit("ResonanceFrequency", ResonanceFrequency);
  v.Visit("ResonanceQ", ResonanceQ);
  v.Visit("ResonanceGain", ResonanceGain);
}

namespace {

// Corrects the layer in place and adds to `issues`, so that OnLoaded can report everything in one
// line.
void CheckLayer(EngineLayerShape& layer, std::string& issues) {
  layer.Cylinders = Clamped(layer.Cylinders, 1, 16, "Layer.Cylinders", issues);
  layer.Rpm = Clamped(layer.Rpm, 300.0f, 15000.0f, "Layer.Rpm", issues);
  // Surplus weights are cut before the loop below, so they are neither clamped nor reported one by
  // one.
  if (layer.Harmonics.size() > 16) {
    issues += fmt::format("{}Layer.Harmonics has {} weights, the first 16 are used", issues.empty() ? "" : "; ",
                          layer.Harmonics.size());
    layer.Harmonics.resize(16);
  }
  for (float& weight : layer.Harmonics) weight = Clamped(weight, 0.0f, 1.0f, "Layer.Harmonics", issues);
  layer.Roughness = Clamped(layer.Roughness, 0.0f, 1.0f, "Layer.Roughness", issues);
  layer.Noise = Clamped(layer.Noise, 0.0f, 1.0f, "Layer.Noise", issues);
  layer.ResonanceFrequency = Clamped(layer.ResonanceFrequency, 20.0f, 5000.0f, "Layer.ResonanceFrequency", issues);
  layer.ResonanceQ = Clamped(layer.ResonanceQ, 0.3f, 20.0f, "Layer.ResonanceQ", issues);
  layer.ResonanceGain = Clamped(layer.ResonanceGain, 0.0f, 4.0f, "Layer.ResonanceGain", issues);
}

}  // namespace

void AudioClip::Reflect(FieldVisitor& v) {
  v.Visit("File", File);
  v.Visit("Generator", Generator);
  v.Visit("Frequency", Frequency);
  v.Visit("Duration", Duration);
  v.Visit("Volume", Volume);
  v.Visit("Decay", Decay);
  v.Visit("Layer", Layer);
  v.Visit("Music", Music);
}

// Writes the corrected values back into the fields. Layer and Music are checked only when the
// chosen generator uses them, and the clip is rebuilt even when something was wrong.
void AudioClip::OnLoaded() {
  std::string issues;
  Frequency = Clamped(Frequency, Limits::MinFrequency, Limits::MaxFrequency, "Frequency", issues);
  Duration = Clamped(Duration, Limits::MinDuration, Limits::MaxDuration, "Duration", issues);
  Volume = Clamped(Volume, 0.0f, 1.0f, "Volume", issues);
  Decay = Clamped(Decay, 0.0f, Limits::MaxDecay, "Decay", issues);
  if (Generator == AudioGenerator::EngineLayer) CheckLayer(Layer, issues);
  if (Generator == AudioGenerator::StepSequencer) {
    const std::string music = CheckMusicSequence(Music);
    if (!music.empty()) issues += (issues.empty() ? "" : "; ") + music;
  }
  if (!issues.empty()) Log::Error("AudioClip \"{}\": {}", Name, issues);
  Rebuild();
}

// The reset comes before either path, so a decode that fails leaves an empty mono clip rather than
// the previous samples, and a sequence still waiting from an earlier build is dropped.
void AudioClip::Rebuild() {
  _Samples.clear();
  _Deferred = false;
  _Channels = 1;
  _SampleRate = Limits::GeneratedSampleRate;
  if (!File.empty()) {
    if (Generator != AudioGenerator::None) {
      Log::Error("AudioClip \"{}\": File and Generator are both set; File \"{}\" is used", Name, File);
    }
    Decode();
  } else if (Generator != AudioGenerator::None) {
    Generate();
  }
}

void AudioClip::Generate() {
  // Fields changed in code after loading are held to the same limits, quietly.
  const auto usable = [](float value, float lo, float hi) { return std::isfinite(value) ? std::clamp(value, lo, hi) : lo; };
  const float duration = usable(Duration, Limits::MinDuration, Limits::MaxDuration);
  if (Generator == AudioGenerator::EngineLayer) {
    GenerateEngineLayer(_Samples, Layer, duration, _SampleRate, usable(Volume, 0.0f, 1.0f));
    return;
  }
  if (Generator == AudioGenerator::StepSequencer) {
    // Only the frame count is worked out now; the costlier synthesis waits for RenderDeferred.
    _DeferredFrames = MusicFrames(Music, _SampleRate);
    _Deferred = true;
    return;
  }
  // Rounds to the nearest frame, e.g. 0.1 s at 44100 Hz is 4410 frames. At least one frame is
  // asked for below, so a very short duration does not give an empty clip.
  const auto frames = static_cast<std::size_t>(std::lround(static_cast<double>(duration) * _SampleRate));
  GenerateWaveform(_Samples, Generator, std::max<std::size_t>(frames, 1), _SampleRate,
                   usable(Frequency, Limits::MinFrequency, Limits::MaxFrequency), usable(Volume, 0.0f, 1.0f),
                   usable(Decay, 0.0f, Limits::MaxDecay));
}

// Works on local data and assigns the members only at the end, so each early return keeps the
// empty state set up by Rebuild.
void AudioClip::Decode() {
  static constexpr std::string_view Extensions[] = {".wav", ".ogg", ".flac"};
  Runtime* runtime = Runtime::Current();
  fs::path path;
  // This text is what gets logged when there is no runtime, since FindMediaFile is then not
  // called.
  std::string why = "has no content folder to be read from";
  // The path found is the canonical one, so a link inside content to a file outside is refused.
  if (!runtime || !runtime->Assets().FindMediaFile(File, Extensions, path, why)) {
    Log::Error("AudioClip \"{}\": File \"{}\" {}; the clip is silent", Name, File, why);
    return;
  }
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.string().c_str(), SFM_READ, &info));
  if (!file) {
    // With no handle to ask, sf_strerror(nullptr) gives the reason the open failed.
    Log::Error("AudioClip \"{}\": File \"{}\" cannot be decoded ({}); the clip is silent", Name, File, sf_strerror(nullptr));
    return;
  }
  // The rate is tested before the division, so a rate of 0 never divides. The length limit also
  // bounds the buffer allocated below.
  if (info.channels < 1 || info.samplerate < MinSampleRate || info.samplerate > MaxSampleRate || info.frames < 0 ||
      static_cast<double>(info.frames) / info.samplerate > Limits::MaxFileSeconds) {
    Log::Error("AudioClip \"{}\": File \"{}\" has {} channels at {} Hz for {} frames, outside what a clip holds "
               "(at most {} s at {}..{} Hz); the clip is silent",
               Name, File, info.channels, info.samplerate, info.frames, Limits::MaxFileSeconds, MinSampleRate, MaxSampleRate);
    return;
  }
  std::vector<float> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t read = sf_readf_float(file.get(), samples.data(), info.frames);
  // sf_readf_float counts frames, not single samples, and may return fewer than asked for.
  // Trimming keeps the unread, zero-filled tail out of the clip.
  samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) * static_cast<std::size_t>(info.channels));
  int channels = info.channels;
  // Folding comes first, so a non-finite value in one channel makes the folded sample non-finite,
  // and Sanitise then silences that frame.
  FoldToMono(samples, channels);
  Sanitise(samples);
  _Samples = std::move(samples);
  _Channels = channels;
  _SampleRate = info.samplerate;
}

// Const because it only fills in samples that were put off. Volume is limited again here, as code
// may have changed it since loading.
void AudioClip::RenderDeferred() const {
  _Deferred = false;
  const float volume = std::isfinite(Volume) ? std::clamp(Volume, 0.0f, 1.0f) : 0.0f;
  GenerateMusic(_Samples, Music, _SampleRate, volume);
}

// Reports the first problem found. The channel test has to precede the partial-frame test, which
// would otherwise take a remainder by 0; 5 samples in 2 channels are refused there.
bool AudioClip::SetSamples(std::vector<float> interleaved, int channels, int sampleRate) {
  const char* problem = nullptr;
  if (channels != 1 && channels != 2) {
    problem = "channels must be 1 or 2";
  } else if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate) {
    problem = "the sample rate must be 1000..192000 Hz";
  } else if (interleaved.size() % static_cast<std::size_t>(channels) != 0) {
    problem = "the last frame is partial";
  } else if (!std::all_of(interleaved.begin(), interleaved.end(), [](float s) { return std::isfinite(s); })) {
    problem = "a sample is not finite";
  }
  if (problem) {
    Log::Error("AudioClip \"{}\": samples refused: {}; the clip is unchanged", Name, problem);
    return false;
  }
  // Non-finite samples were refused above, so this only clamps to -1..1.
  Sanitise(interleaved);
  // Left set, a pending step sequence could still be rendered over these samples.
  _Deferred = false;
  _Samples = std::move(interleaved);
  _Channels = channels;
  _SampleRate = sampleRate;
  return true;
}

// An empty clip has length 0. The division is done in double to stay exact for long clips: 22050
// frames at 44100 Hz give 0.5 s.
float AudioClip::Length() const {
  return FrameCount() == 0 ? 0.0f : static_cast<float>(static_cast<double>(FrameCount()) / _SampleRate);
}

}  // namespace Engine
