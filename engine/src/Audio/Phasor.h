#pragma once
// Unit and damped phasors: generated clips turn one from sample to sample instead of taking a
// sine (and an exponential) for every partial of every sample.

#include <cmath>
#include <cstddef>

namespace Engine::AudioSynth {

/// A point (Cos, Sin): on the unit circle, or inside it for a partial that dies away.
struct Phasor {
  double Cos = 1, Sin = 0;
  /// The phasor at `angle` rad and `radius` from the centre.
  static Phasor At(double angle, double radius = 1) { return {radius * std::cos(angle), radius * std::sin(angle)}; }
  Phasor operator*(const Phasor& o) const { return {Cos * o.Cos - Sin * o.Sin, Sin * o.Cos + Cos * o.Sin}; }
};

/// Samples a phasor is turned on from an exact phase before it is computed afresh: the rounding
/// gathered meanwhile stays far below a float sample's resolution.
inline constexpr std::size_t PhaseResyncFrames = 256;

}  // namespace Engine::AudioSynth
