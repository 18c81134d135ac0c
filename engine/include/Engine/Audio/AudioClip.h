#pragma once
// Sound data shared by every source that plays it: decoded from a file in the content folder or
// generated from a few fields, so the game ships no opaque sound files it does not need.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Engine/Audio/MusicSequence.h"
#include "Engine/Data/Asset.h"

namespace Engine {

/// The waveform a clip without a File is made of.
enum class AudioGenerator { None, Sine, Square, Saw, Noise, EngineHum, Shatter, EngineLayer, StepSequencer };

template <>
struct EnumTraits<AudioGenerator> {
  static constexpr EnumMember Members[] = {{"None", 0}, {"Sine", 1},  {"Square", 2},
                                           {"Saw", 3},  {"Noise", 4}, {"EngineHum", 5},
                                           {"Shatter", 6}, {"EngineLayer", 7},
                                           {"StepSequencer", 8}};
};

/// How one layer of a four-stroke engine sounds at one engine speed: its cylinders fire
/// Rpm × Cylinders ÷ 120 times a second, and that firing frequency is the layer's fundamental.
/// Out-of-range fields are clamped when the clip loads (one error line naming the clip).
struct EngineLayerShape {
  int Cylinders = 4;  ///< 1..16
  float Rpm = 3000;   ///< rev/min, 300..15000: the engine speed the layer is recorded at
  /// Weights of the firing frequency's 1st, 2nd, ... harmonic (at most 16, each 0..1); empty
  /// gives a plain sine at the firing frequency.
  std::vector<float> Harmonics{1.0f, 0.45f, 0.3f, 0.18f, 0.1f};
  /// 0..1: how unevenly the cylinders fire, heard as the lower orders of the engine cycle
  /// (Rpm ÷ 120 and its multiples) that make an idle lumpy.
  float Roughness = 0.2f;
  float Noise = 0.1f;  ///< 0..1: combustion noise, in bursts with each firing
  /// Hz, 20..5000: the exhaust's resonance, which lifts the partials near it.
  float ResonanceFrequency = 400;
  float ResonanceQ = 2;  ///< 0.3..20: how narrow that lift is
  float ResonanceGain = 0.6f;  ///< 0..4: how much the resonance adds to the dry tone

  void Reflect(FieldVisitor& visitor);
};

struct AudioClipLimits {
  static constexpr int GeneratedSampleRate = 44100;  ///< Hz of every generated clip
  static constexpr float MinDuration = 0.001f;       ///< s
  static constexpr float MaxDuration = 60;           ///< s; keeps a typo from allocating gigabytes
  static constexpr float MinFrequency = 1;           ///< Hz
  static constexpr float MaxFrequency = 20000;       ///< Hz
  static constexpr float MaxDecay = 60;              ///< s
  static constexpr double MaxFileSeconds = 600;      ///< longer files are refused
};

/// "AudioClip": mono or stereo float samples at a sample rate.
///
/// Loaded from data, a clip either names a sound File (decoded once on load) or picks a
/// Generator; with neither it is silent (an unknown generator name was already reported). Generated clips are mono at GeneratedSampleRate and peak at Volume. A periodic
/// generator whose Duration × Frequency is a whole number loops without a click.
///
/// Bad fields never throw: a field out of range is clamped, and a file that is missing, not a
/// .wav/.ogg/.flac, outside the content root or undecodable leaves the clip silent (Length 0);
/// each case is one error line naming the asset and the field or file.
class AudioClip final : public Asset {
 public:
  /// Path of a .wav, .ogg or .flac file below the content root ("audio/files/horn.wav");
  /// empty: the clip is generated. Set together with Generator, the file wins (error line).
  std::string File;
  AudioGenerator Generator = AudioGenerator::None;  ///< waveform of a clip without File
  /// Hz, 1..20000: the tone of Sine, Square and Saw, the fundamental of EngineHum, the corner of
  /// Noise's low-pass filter (at or above half the sample rate the noise stays white), the lowest
  /// ringing partial of Shatter (breaking glass: a crack of noise and short partials up to 4×).
  float Frequency = 440;
  float Duration = 1;  ///< s, 0.001..60, length of a generated clip
  float Volume = 1;    ///< peak amplitude of a generated clip, 0..1
  /// s, 0..60: a generated clip fades by a factor e every Decay seconds (thumps, pops);
  /// 0 keeps a steady level, as loops need.
  float Decay = 0;
  /// The engine layer of Generator EngineLayer (ignored by the others). Its Duration is
  /// rounded to a whole number of engine cycles, so the loop is seamless.
  EngineLayerShape Layer;
  /// The piece of Generator StepSequencer (ignored by the others); it sets the clip's length,
  /// Duration is not used. A piece is rendered the first time its samples are read (a track
  /// nobody plays costs nothing); its length and frame count are known before that.
  MusicSequence Music;

  void Reflect(FieldVisitor& visitor) override;
  /// Checks the fields (one error line naming the asset) and builds the samples.
  void OnLoaded() override;
  /// Rebuilds the samples from the fields, for changes made in code; the file is read again.
  /// Backends upload a clip once, so voices started before keep the old sound.
  void Rebuild();

  /// Replaces the samples with data made in code: `interleaved` holds frames of `channels`
  /// values (1 or 2) in -1..1 at `sampleRate` Hz (1000..192000). Bad arguments, a partial last
  /// frame or a non-finite sample are refused with one error line and the clip is unchanged.
  bool SetSamples(std::vector<float> interleaved, int channels, int sampleRate);

  /// s; 0 for a silent clip.
  float Length() const;
  int SampleRate() const { return _SampleRate; }  ///< Hz
  int Channels() const { return _Channels; }      ///< 1 or 2
  std::size_t FrameCount() const {
    return _Deferred ? _DeferredFrames : _Samples.size() / static_cast<std::size_t>(_Channels);
  }
  /// Interleaved frames, each value -1..1; empty for a silent clip. Main thread only.
  std::span<const float> Samples() const {
    if (_Deferred) RenderDeferred();
    return _Samples;
  }

 private:
  void Generate();
  void Decode();
  void RenderDeferred() const;

  mutable std::vector<float> _Samples;
  mutable bool _Deferred = false;  ///< a piece of music waits to be rendered
  std::size_t _DeferredFrames = 0;
  int _SampleRate = AudioClipLimits::GeneratedSampleRate;
  int _Channels = 1;
};

/// Fills `out` with `frames` mono samples of `generator` at `sampleRate` Hz, peaking at `volume`
/// and fading with `decay` s (0: steady). The same arguments always give the same samples
/// (the noise comes from a fixed seed). Generator None gives silence.
void GenerateWaveform(std::vector<float>& out, AudioGenerator generator, std::size_t frames, int sampleRate,
                      float frequency, float volume, float decay);

/// Fills `out` with one seamless loop of the engine layer `shape`, about `duration` s long (a
/// whole number of engine cycles, at least one) at `sampleRate` Hz, peaking at `volume`. The
/// fields are used as given, held to their ranges; the same arguments give the same samples.
void GenerateEngineLayer(std::vector<float>& out, const EngineLayerShape& shape, float duration, int sampleRate,
                         float volume);

}  // namespace Engine
