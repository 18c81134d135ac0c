#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Runtime.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

/// Power of `samples` at `hz` (Goertzel).
double PowerAt(std::span<const float> samples, int sampleRate, double hz) {
  // The filter runs over the whole span keeping just its last two states, and the closing formula
  // turns those into squared magnitude without complex numbers.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / sampleRate);
  double s1 = 0, s2 = 0;
  for (float x : samples) {
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

/// Hz of the strongest component between `lo` and `hi`, in 1 Hz steps refined to 0.1 Hz.
double StrongestPeak(std::span<const float> samples, int sampleRate, double lo, double hi) {
  // Starting at -1 lets the first frequency win even at zero power.
  double best = lo, bestPower = -1;
  const auto scan = [&](double from, double to, double step) {
    for (double hz = from; hz <= to; hz += step) {
      const double power = PowerAt(samples, sampleRate, hz);
      if (power > bestPower) {
        bestPower = power;
        best = hz;
      }
    }
  };
  scan(lo, hi, 1);
  // The bounds are passed by value, so they stay fixed around the coarse result while the scan
  // updates best.
  scan(best - 1, best + 1, 0.1);
  return best;
}

/// Largest step between neighbouring samples inside the clip.
float LargestStep(std::span<const float> samples) {
  float largest = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  return largest;
}

/// The dry tone of `s` (no noise, no resonance) over `frames` frames holding `cycles` engine
/// cycles, one sine per partial, scaled to peak at 1.
std::vector<float> DirectDryTone(const EngineLayerShape& s, std::size_t frames, long cycles) {
  const double twoPi = 2 * std::numbers::pi;
  std::vector<double> tone(frames);
  double peak = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double cycle = static_cast<double>(cycles) * static_cast<double>(i) / static_cast<double>(frames);
    const double firing = s.Cylinders * cycle;
    double sum = s.Harmonics.empty() ? std::sin(twoPi * firing) : 0.0;
    for (std::size_t h = 0; h < s.Harmonics.size(); ++h) {
      sum += s.Harmonics[h] * std::sin(twoPi * static_cast<double>(h + 1) * firing + 0.5 * static_cast<double>(h));
    }
    for (int k = 1; k < s.Cylinders; ++k) sum += s.Roughness * 0.35 / k * std::sin(twoPi * k * cycle + 1.3 * k);
    tone[i] = sum;
    peak = std::max(peak, std::abs(sum));
  }
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(tone[i] / peak);
  return out;
}

// Cylinders and Rpm repeat what the clip was made for, so they have to change together with the
// content.
struct LayerCase {
  const char* Clip;
  int Cylinders;
  float Rpm;
};

class EngineLayerTest : public TorvanTest::SceneTest {};

TEST_F(EngineLayerTest, EachCarLayerPeaksAtItsFiringFrequencyAndLoopsWithoutASeam) {
  const LayerCase cases[] = {
      {"audio/engine_hatchback_low", 4, 900},  {"audio/engine_hatchback_mid", 4, 3000},
      {"audio/engine_hatchback_high", 4, 6000}, {"audio/engine_sports_low", 6, 1000},
      {"audio/engine_sports_mid", 6, 4000},     {"audio/engine_sports_high", 6, 7500},
      {"audio/engine_pickup_low", 8, 700},      {"audio/engine_pickup_mid", 8, 2500},
      {"audio/engine_pickup_high", 8, 5000},
  };
  RestartOnRepositoryContent();
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.Clip);
    const AudioClip* clip = RuntimeRef().Assets().Load<AudioClip>(c.Clip);
    ASSERT_NE(clip, nullptr);
    ASSERT_GT(clip->FrameCount(), 1000u);
    // A four-stroke cylinder fires once in two turns, hence 120 and not 60: 4 cylinders at 900 rpm
    // give 30 Hz. The cases span 30 to 375 Hz, inside the scanned 20 to 1000.
    const double firing = c.Rpm * c.Cylinders / 120.0;
    const auto samples = clip->Samples();
    // Half a second keeps the scan short; first() requires the clip to hold at least that many
    // samples.
    const double peak = StrongestPeak(samples.first(static_cast<std::size_t>(clip->SampleRate() / 2)), clip->SampleRate(), 20, 1000);
    EXPECT_NEAR(peak, firing, 0.03 * firing);
    // Wrapping from the last sample to the first is no bigger a step than the clip takes inside.
    EXPECT_LE(std::abs(samples.front() - samples.back()), LargestStep(samples)) << "seam jump";
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(EngineLayerTest, ALayerHoldsAWholeNumberOfEngineCyclesAndClampsBadFields) {
  // 1000 rpm: an engine cycle (two turns) is 0.12 s, so 0.5 s rounds to four cycles (0.48 s).
  WriteContent("audio/odd", R"({"type": "AudioClip", "Generator": "EngineLayer", "Duration": 0.5,
      "Layer": {"Cylinders": 40, "Rpm": 1000, "ResonanceQ": -1}})");
  const AudioClip* clip = RuntimeRef().Assets().Load<AudioClip>("audio/odd");
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->Length(), 0.48f, 1e-4f);
  EXPECT_EQ(clip->Layer.Cylinders, 16);
  // Both bad fields are reported in a single error line, so the two searches below look at the
  // same entry.
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors().front().find("Layer.Cylinders 40 clamped to 16"), std::string::npos) << _Log.Errors().front();
  EXPECT_NE(_Log.Errors().front().find("Layer.ResonanceQ"), std::string::npos);
}

// The generator turns phasors from sample to sample instead of taking a sine per partial; over
// a long clip that must not drift from the tone the fields describe.
TEST(EngineLayerToneTest, MatchesOneSinePerPartialOverALongClip) {
  struct ToneCase {
    int Cylinders;
    std::vector<float> Harmonics;
    float Roughness;
    float Rpm;
  };
  const ToneCase cases[] = {
      {4, {1, 0.5f, 0.25f}, 0.6f, 900},
      {8, std::vector<float>(16, 0.5f), 1, 6500},
      {3, {}, 0.3f, 3000},
  };
  constexpr int SampleRate = 44100;
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.Cylinders);
    EngineLayerShape shape;
    shape.Cylinders = c.Cylinders;
    shape.Harmonics = c.Harmonics;
    shape.Roughness = c.Roughness;
    shape.Rpm = c.Rpm;
    shape.Noise = 0;
    shape.ResonanceGain = 0;
    std::vector<float> samples;
    GenerateEngineLayer(samples, shape, 10, SampleRate, 1);
    const long cycles = std::lround(10.0 * c.Rpm / 120.0);
    const std::vector<float> direct = DirectDryTone(shape, samples.size(), cycles);
    float largest = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) largest = std::max(largest, std::abs(samples[i] - direct[i]));
    EXPECT_LT(largest, 1e-5f);
  }
}

}  // namespace
