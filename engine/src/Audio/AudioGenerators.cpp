#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/constants.hpp>

#include "Engine/Audio/AudioClip.h"
#include "NoiseSource.h"
#include "Phasor.h"

namespace Engine {

namespace {

constexpr double TwoPi = 2.0 * glm::pi<double>();

double Fraction(double x) { return x - std::floor(x); }

using AudioSynth::NoiseSource;
using AudioSynth::PhaseResyncFrames;
using AudioSynth::Phasor;

const Phasor HumShift = Phasor::At(0.7);

/// A rich, buzzy tone: the fundamental and its first harmonics with falling weights. Every
/// partial is a whole multiple of the fundamental, so whole cycles of it loop cleanly.
/// `fundamental` is the phasor at the fundamental's phase.
double EngineHum(const Phasor& fundamental) {
  static constexpr double Weights[] = {1.0, 0.7, 0.5, 0.35, 0.22, 0.12};
  // Partial k (from 0) is at (k + 1) * phase + 0.7 * k = phase + k * (phase + 0.7).
  const Phasor step = fundamental * HumShift;
  Phasor partial = fundamental;
  double sum = 0;
  for (double weight : Weights) {
    sum += weight * partial.Sin;
    partial = partial * step;
  }
  return sum;
}

/// The tones with a period: sine, square, saw and the engine hum at `frequency` Hz.
void FillPeriodic(std::vector<float>& out, AudioGenerator generator, int sampleRate, double frequency) {
  const Phasor turn = Phasor::At(TwoPi * frequency / sampleRate);
  Phasor fundamental;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double phase = Fraction(frequency * static_cast<double>(i) / sampleRate);
    if (i % PhaseResyncFrames == 0) fundamental = Phasor::At(TwoPi * phase);
    double s = 0;
    switch (generator) {
      case AudioGenerator::Sine: s = fundamental.Sin; break;
      case AudioGenerator::Square: s = phase < 0.5 ? 1.0 : -1.0; break;
      case AudioGenerator::Saw: s = 2.0 * phase - 1.0; break;
      case AudioGenerator::EngineHum: s = EngineHum(fundamental); break;
      default: break;
    }
    out[i] = static_cast<float>(s);
    fundamental = fundamental * turn;
  }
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
  const double crackFall = std::exp(-1.0 / crack);
  double crackLevel = 1;
  for (float& s : out) {
    s = static_cast<float>(noise.Next() * crackLevel);
    crackLevel *= crackFall;
  }
  const double highest = 0.45 * sampleRate;
  const double low = std::min(frequency, highest);
  const double high = std::min(4.0 * low, highest);
  for (int k = 0; k < Partials; ++k) {
    const double hz = low + (high - low) * unit();
    const auto start = static_cast<std::size_t>(unit() * 0.35 * static_cast<double>(out.size()));
    const double ring = (0.01 + 0.05 * unit()) * sampleRate;  // samples to fall by e
    const double weight = 0.3 + 0.4 * unit();
    const std::size_t end = std::min(out.size(), start + static_cast<std::size_t>(6 * ring));
    // A damped phasor: each sample turns it by the partial's frequency and shrinks it by its ring.
    const Phasor turn = Phasor::At(TwoPi * hz / sampleRate, std::exp(-1.0 / ring));
    Phasor partial{weight, 0};
    for (std::size_t i = start; i < end; ++i) {
      out[i] += static_cast<float>(partial.Sin);
      partial = partial * turn;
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
    FillPeriodic(out, generator, sampleRate, frequency);
  }
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  const float scale = peak > 0 ? volume / peak : 0.0f;
  // exp(-t / decay), one factor a sample.
  const double fall = decay > 0 ? std::exp(-1.0 / sampleRate / decay) : 1.0;
  double envelope = 1;
  for (float& s : out) {
    s = static_cast<float>(s * scale * envelope);
    envelope *= fall;
  }
}

}  // namespace Engine
