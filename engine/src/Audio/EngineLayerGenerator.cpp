#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "Engine/Audio/AudioClip.h"
#include "NoiseSource.h"
#include "Phasor.h"

namespace Engine {

namespace {

constexpr double TwoPi = 2.0 * glm::pi<double>();
constexpr int MaxHarmonics = 16;

/// The shape's fields held to their ranges; a non-finite one becomes the default.
EngineLayerShape Usable(const EngineLayerShape& shape) {
  const EngineLayerShape defaults;
  const auto hold = [](float value, float lo, float hi, float fallback) {
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
  };
  EngineLayerShape s = shape;
  s.Cylinders = std::clamp(shape.Cylinders, 1, 16);
  s.Rpm = hold(shape.Rpm, 300, 15000, defaults.Rpm);
  if (s.Harmonics.size() > MaxHarmonics) s.Harmonics.resize(MaxHarmonics);
  for (float& w : s.Harmonics) w = hold(w, 0, 1, 0);
  s.Roughness = hold(shape.Roughness, 0, 1, defaults.Roughness);
  s.Noise = hold(shape.Noise, 0, 1, defaults.Noise);
  s.ResonanceFrequency = hold(shape.ResonanceFrequency, 20, 5000, defaults.ResonanceFrequency);
  s.ResonanceQ = hold(shape.ResonanceQ, 0.3f, 20, defaults.ResonanceQ);
  s.ResonanceGain = hold(shape.ResonanceGain, 0, 4, defaults.ResonanceGain);
  return s;
}

using AudioSynth::PhaseResyncFrames;
using AudioSynth::Phasor;

/// Where a sample lies: the firing order and the engine cycle's own order (shifted by 1.3 rad).
struct TonePhase {
  Phasor Firing;
  Phasor Cycle;
  /// At `cycle` (0..1 through one engine cycle of two turns).
  static TonePhase At(const EngineLayerShape& s, double cycle) {
    return {Phasor::At(TwoPi * s.Cylinders * cycle), Phasor::At(TwoPi * cycle + 1.3)};
  }
};

const Phasor HalfRadian = Phasor::At(0.5);

/// One sample of the dry engine tone at `phase`.
double DryTone(const EngineLayerShape& s, const TonePhase& phase, double noise) {
  double sum = s.Harmonics.empty() ? phase.Firing.Sin : 0.0;
  // Harmonic h (from 0) is at (h + 1) * firing + 0.5 * h = firing + h * (firing + 0.5).
  const Phasor harmonicStep = phase.Firing * HalfRadian;
  Phasor harmonic = phase.Firing;
  for (float weight : s.Harmonics) {
    sum += weight * harmonic.Sin;
    harmonic = harmonic * harmonicStep;
  }
  // Uneven cylinders: the orders of the engine cycle below the firing order, order k at k * (cycle + 1.3).
  Phasor order = phase.Cycle;
  for (int k = 1; k < s.Cylinders; ++k) {
    sum += s.Roughness * 0.35 / k * order.Sin;
    order = order * phase.Cycle;
  }
  // Combustion noise comes in a burst as each cylinder fires.
  const double rise = 0.5 + 0.5 * phase.Firing.Cos;
  const double rise3 = rise * rise * rise;
  return sum + s.Noise * 1.5 * rise3 * rise3 * noise;
}

/// Adds the exhaust's resonance: a band-pass at the resonance frequency, run round the loop
/// twice so its state at the loop's start is the one it has at the end (no seam).
void AddResonance(std::vector<float>& samples, const EngineLayerShape& s, int sampleRate) {
  if (s.ResonanceGain <= 0) return;
  const double w0 = TwoPi * std::min<double>(s.ResonanceFrequency, 0.45 * sampleRate) / sampleRate;
  const double alpha = std::sin(w0) / (2.0 * s.ResonanceQ);
  const double a0 = 1 + alpha;
  const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::vector<float> wet(samples.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double x = samples[i];
      const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      wet[i] = static_cast<float>(y);
    }
  }
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += static_cast<float>(s.ResonanceGain) * wet[i];
}

}  // namespace

void GenerateEngineLayer(std::vector<float>& out, const EngineLayerShape& shape, float duration, int sampleRate,
                         float volume) {
  out.clear();
  if (sampleRate <= 0) return;
  const EngineLayerShape s = Usable(shape);
  const double cycleHz = s.Rpm / 120.0;  // four-stroke: every cylinder fires once in two turns
  const double seconds = std::isfinite(duration) ? std::max(duration, 0.0f) : 1.0;
  const long cycles = std::max(1L, std::lround(seconds * cycleHz));
  const auto frames = static_cast<std::size_t>(std::max(1L, std::lround(cycles * sampleRate / cycleHz)));
  // The phase is laid out over the frames themselves, so the last frame leads into the first.
  AudioSynth::NoiseSource noise;
  out.resize(frames);
  const double cycleStep = static_cast<double>(cycles) / static_cast<double>(frames);
  const TonePhase step{Phasor::At(TwoPi * s.Cylinders * cycleStep), Phasor::At(TwoPi * cycleStep)};
  TonePhase phase;
  for (std::size_t i = 0; i < frames; ++i) {
    if (i % PhaseResyncFrames == 0) {
      const double cycle = static_cast<double>(cycles) * static_cast<double>(i) / static_cast<double>(frames);
      phase = TonePhase::At(s, cycle - std::floor(cycle));
    }
    out[i] = static_cast<float>(DryTone(s, phase, noise.Next()));
    phase = {phase.Firing * step.Firing, phase.Cycle * step.Cycle};
  }
  AddResonance(out, s, sampleRate);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  const float gain = peak > 0 && std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) / peak : 0.0f;
  for (float& v : out) v *= gain;
}

}  // namespace Engine
