// Generated music: what rendering a piece costs against the plainest generated tone.

#include <vector>

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/MusicSequence.h"

namespace TorvanBench {
namespace {

constexpr int SampleRate = Engine::AudioClipLimits::GeneratedSampleRate;

/// One bar of the default sequence with an arpeggio: 2 s of bass, chords, arpeggio and drums.
void RenderMusicBar(benchmark::State& state) {
  Engine::MusicSequence music;
  music.Bars = 1;
  music.Arp = "1.3.5.3.1.3.5.8.";
  std::vector<float> out;
  for (auto _ : state) {
    Engine::GenerateMusic(out, music, SampleRate, 0.8f);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(RenderMusicBar);

/// The baseline: 2 s of a plain sine.
void GenerateSineOfABar(benchmark::State& state) {
  std::vector<float> out;
  for (auto _ : state) {
    Engine::GenerateWaveform(out, Engine::AudioGenerator::Sine, 2 * SampleRate, SampleRate, 440, 0.8f, 0);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(GenerateSineOfABar);

const bool Registered = [] {
  ReportRatio("RenderMusicBar", "GenerateSineOfABar", "a bar of generated music / a sine of the same length");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
