#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/constants.hpp>

#include "Engine/Audio/AudioClip.h"
#include "NoiseSource.h"

namespace Engine {

namespace {

constexpr double TwoPi = 2.0 * glm::pi<double>();

double Fraction(double x) { return x - std::floor(x); }

using AudioSynth::NoiseSource;

/// A rich, buzzy tone: the fundamental and its first harmonics with falling weights. Every
/// partial is a whole multiple of the fundamental, so whole cycles of it loop cleanly.
double EngineHum(double phase) {
  static constexpr double Weights[] = {1.0, 0.7, 0.5, 0.35, 0.22, 0.12};
  double sum = 0;
  for (int k = 0; k < 6; ++k) sum += Weights[k] * std::sin(TwoPi * (k + 1) * phase + 0.7 * k);
  return sum;
}

void FillNoise(std::vector<float>& out, int sampleRate, double frequency) {
  NoiseSource noise;
  // One-pole low-pass: the corner shapes white noise into rumble (wind) or hiss (squeal).
  const bool white = frequency >= 0.5 * sampleRate;
  const double a = white ? 1.0 : 1.0 - std::exp(-TwoPi * frequency / sampleRate);
  double y = 0;
  for (float& s : out) {
    y += a * (noise.Next() - y);
    s = static_cast<float>(y);
  }
}

// Breaking glass: a short crack of white noise, then many brief ringing partials between
// `frequency` and four times it, each struck at its own moment of the clip's first third.
void FillShatter(std::vector<float>& out, int sampleRate, double frequency) {
  constexpr int Partials = 40;
  NoiseSource noise;
  const auto unit = [&noise] { return 0.5 * (noise.Next() + 1.0); };  // 0..1
  const double crack = 0.02 * sampleRate;  // samples for the crack to fall by e
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(noise.Next() * std::exp(-static_cast<double>(i) / crack));
  const double highest = 0.45 * sampleRate;
  const double low = std::min(frequency, highest);
  const double high = std::min(4.0 * low, highest);
  for (int k = 0; k < Partials; ++k) {
    const double hz = low + (high - low) * unit();
    const auto start = static_cast<std::size_t>(unit() * 0.35 * static_cast<double>(out.size()));
    const double ring = (0.01 + 0.05 * unit()) * sampleRate;  // samples to fall by e
    const double weight = 0.3 + 0.4 * unit();
    const std::size_t end = std::min(out.size(), start + static_cast<std::size_t>(6 * ring));
    for (std::size_t i = start; i < end; ++i) {
      const double t = static_cast<double>(i - start);
      out[i] += static_cast<float>(weight * std::sin(TwoPi * hz * t / sampleRate) * std::exp(-t / ring));
    }
  }
}

}  // namespace

void GenerateWaveform(std::vector<float>& out, AudioGenerator generator, std::size_t frames, int sampleRate,
                      float frequency, float volume, float decay) {
  out.assign(frames, 0.0f);
  if (generator == AudioGenerator::None || sampleRate <= 0) return;
  if (generator == AudioGenerator::Noise) {
    FillNoise(out, sampleRate, frequency);
  } else if (generator == AudioGenerator::Shatter) {
    FillShatter(out, sampleRate, frequency);
  } else {
    for (std::size_t i = 0; i < frames; ++i) {
      const double phase = Fraction(static_cast<double>(frequency) * static_cast<double>(i) / sampleRate);
      double s = 0;
      switch (generator) {
        case AudioGenerator::Sine: s = std::sin(TwoPi * phase); break;
        case AudioGenerator::Square: s = phase < 0.5 ? 1.0 : -1.0; break;
        case AudioGenerator::Saw: s = 2.0 * phase - 1.0; break;
        case AudioGenerator::EngineHum: s = EngineHum(phase); break;
        default: break;
      }
      out[i] = static_cast<float>(s);
    }
  }
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  const float scale = peak > 0 ? volume / peak : 0.0f;
  for (std::size_t i = 0; i < frames; ++i) {
    const double envelope = decay > 0 ? std::exp(-static_cast<double>(i) / sampleRate / decay) : 1.0;
    out[i] = static_cast<float>(out[i] * scale * envelope);
  }
}

}  // namespace Engine
