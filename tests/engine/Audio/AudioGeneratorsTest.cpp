#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioClip.h"

using namespace Engine;

namespace {

/// `generator` (Sine or EngineHum) as its definition reads: a sine per partial, scaled to peak
/// at `volume`, then an exponential per sample for the decay.
std::vector<float> Direct(AudioGenerator generator, std::size_t frames, int sampleRate, double frequency, double volume,
                          double decay) {
  const double twoPi = 2 * std::numbers::pi;
  std::vector<double> tone(frames);
  double peak = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double x = frequency * static_cast<double>(i) / sampleRate;
    const double phase = x - std::floor(x);
    double s = 0;
    if (generator == AudioGenerator::Sine) {
      s = std::sin(twoPi * phase);
    } else {
      const double weights[] = {1.0, 0.7, 0.5, 0.35, 0.22, 0.12};
      for (int k = 0; k < 6; ++k) s += weights[k] * std::sin(twoPi * (k + 1) * phase + 0.7 * k);
    }
    tone[i] = static_cast<float>(s);  // the generator keeps its tone in floats before scaling
    peak = std::max(peak, std::abs(tone[i]));
  }
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double envelope = decay > 0 ? std::exp(-static_cast<double>(i) / sampleRate / decay) : 1.0;
    out[i] = static_cast<float>(tone[i] * static_cast<float>(volume / peak) * envelope);
  }
  return out;
}

// The generators turn phasors from sample to sample instead of taking a sine and an exponential
// each time; over a long clip that must not drift from the tone the fields describe.
TEST(AudioGeneratorsTest, PeriodicTonesMatchTheirDirectFormOverALongClip) {
  struct ToneCase {
    AudioGenerator Generator;
    float Frequency;  // Hz
    float Decay;      // s
  };
  const ToneCase cases[] = {
      {AudioGenerator::Sine, 437.3f, 0},
      {AudioGenerator::EngineHum, 61.7f, 0},
      {AudioGenerator::EngineHum, 1733.1f, 4},
  };
  constexpr int SampleRate = 44100;
  constexpr std::size_t Frames = 20 * SampleRate;
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.Frequency);
    std::vector<float> samples;
    GenerateWaveform(samples, c.Generator, Frames, SampleRate, c.Frequency, 0.8f, c.Decay);
    const std::vector<float> direct = Direct(c.Generator, Frames, SampleRate, c.Frequency, 0.8, c.Decay);
    ASSERT_EQ(samples.size(), direct.size());
    float largest = 0;
    for (std::size_t i = 0; i < Frames; ++i) largest = std::max(largest, std::abs(samples[i] - direct[i]));
    EXPECT_LT(largest, 1e-5f);
  }
}

}  // namespace
