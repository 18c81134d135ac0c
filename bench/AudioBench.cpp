// Audio: the software mix of a frame of voices.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"

namespace TorvanBench {
namespace {

constexpr std::size_t FrameSamples = 735;  // one 60 Hz frame at 44.1 kHz

/// `count` looping 3D engine layers around a listener, presented once.
struct VoiceScene {
  Engine::Runtime Runtime;
  Engine::AudioClip* Clip = nullptr;
  explicit VoiceScene(int count) {
    auto clip = std::make_unique<Engine::AudioClip>();
    clip->Generator = Engine::AudioGenerator::EngineLayer;
    // Comes after the generator is chosen, so that the clip is built from it.
    clip->Rebuild();
    // Ownership moves to the runtime's assets; the raw pointer is kept for the sources to share.
    Clip = static_cast<Engine::AudioClip*>(Runtime.Assets().Add("bench/engine", std::move(clip)));
    Engine::Scene& scene = Runtime.GetScene();
    scene.CreateObject("Ears").AddComponent<Engine::AudioListener>();
    for (int i = 0; i < count; ++i) {
      Engine::SceneObject& o = scene.CreateObject("Car");
      // Rows of eight, 3 apart across and 5 apart in depth: voice 0 sits at (-12, 0, 2) and voice
      // 9 at (-9, 0, 7).
      o.GetTransform().SetPosition({static_cast<float>(i % 8) * 3 - 12, 0, static_cast<float>(i / 8) * 5 + 2});
      auto* source = o.AddComponent<Engine::AudioSource>();
      source->Clip = Clip;
      source->Loop = true;
      source->SpatialBlend = 1;
      // Spreads the pitches from 0.8 to 1.11 over 32 voices, so the sources do not all play at the
      // same rate.
      source->Pitch = 0.8f + 0.01f * static_cast<float>(i);
      source->Play();
    }
    // Well above the largest count used here, so the limit does not cut the 32 voices.
    Runtime.Audio().SetAudibleVoiceLimit(256);
    Runtime.Frame(1.0f / 60);
  }
};

void MixFrameOfVoices(benchmark::State& state) {
  VoiceScene s(static_cast<int>(state.range(0)));
  Engine::AudioMixer mixer;
  std::vector<float> out;
  // Room for two channels, set aside before timing starts; clear() keeps it, so appending a frame
  // need not allocate.
  out.reserve(2 * FrameSamples);
  for (auto _ : state) {
    out.clear();
    mixer.Mix(s.Runtime.Audio(), FrameSamples, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(MixFrameOfVoices)->Arg(1)->Arg(32);

// The floor: adding the same number of samples into a stereo buffer without reading clips.
void SumFrameOfSamples(benchmark::State& state) {
  const auto voices = static_cast<std::size_t>(state.range(0));
  std::vector<float> source(FrameSamples, 0.25f);
  std::vector<float> out(2 * FrameSamples);
  for (auto _ : state) {
    // Without the reset the sums would grow from one iteration to the next. With 32 voices each
    // sample ends at 32 × 0.5 × 0.25 = 4.
    std::fill(out.begin(), out.end(), 0.0f);
    for (std::size_t v = 0; v < voices; ++v) {
      for (std::size_t f = 0; f < FrameSamples; ++f) {
        out[2 * f] += 0.5f * source[f];
        out[2 * f + 1] += 0.5f * source[f];
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(SumFrameOfSamples)->Arg(32);

// The initialiser runs the lambda during static initialisation, so the ratios are reported without
// a call from elsewhere. The names must match the registered function and argument, as in
// "MixFrameOfVoices/32"; changing an Arg above means changing them here.
const bool Registered = [] {
  ReportRatio("MixFrameOfVoices/32", "MixFrameOfVoices/1", "a frame's mix: 32 voices / 1 voice");
  ReportRatio("MixFrameOfVoices/32", "SumFrameOfSamples/32", "a frame's mix of 32 voices / summing their samples plainly");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
