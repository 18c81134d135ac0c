// Renders a MusicSequence: every note and drum hit is synthesised on its own and added into the
// mix, which is then brought to the clip's volume.

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "Engine/Audio/MusicSequence.h"
#include "NoiseSource.h"

namespace Engine {

namespace {

constexpr double TwoPi = 2.0 * glm::pi<double>();
constexpr int StepsPerBar = MusicLimits::StepsPerBeat * MusicLimits::BeatsPerBar;

enum class Wave { Saw, Triangle };

/// How one pitched instrument sounds: its waveform, its envelope and a one-pole low-pass.
struct Instrument {
  Wave Shape = Wave::Saw;
  double Attack = 0.005;  ///< s to full level
  double Decay = 0;       ///< s for the level to fall by e while held; 0 holds it
  double Release = 0.05;  ///< s for the level to fall by e once let go; it stops after 5 of them
  double Cutoff = 2000;   ///< Hz of the low-pass
};

constexpr Instrument BassSynth{Wave::Saw, 0.004, 0.35, 0.03, 500};
constexpr Instrument PadSynth{Wave::Saw, 0.15, 0, 0.25, 1400};
constexpr Instrument ArpSynth{Wave::Triangle, 0.003, 0.18, 0.05, 5000};

/// Everything a voice needs to place itself in the mix.
struct Mix {
  std::vector<float>& Out;
  int SampleRate;
  double StepSeconds;

  std::size_t FrameOf(long step) const {
    return static_cast<std::size_t>(std::lround(step * StepSeconds * SampleRate));
  }
};

/// Semitones above the key's root of the 0-based scale `degree` (7 and above climb octaves).
int DegreeSemitones(MusicScale scale, int degree) {
  static constexpr int Major[7] = {0, 2, 4, 5, 7, 9, 11};
  static constexpr int Minor[7] = {0, 2, 3, 5, 7, 8, 10};
  static constexpr int Dorian[7] = {0, 2, 3, 5, 7, 9, 10};
  const int* steps = scale == MusicScale::Major ? Major : scale == MusicScale::Dorian ? Dorian : Minor;
  return 12 * (degree / 7) + steps[degree % 7];
}

double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

/// The triad of `bar`, in semitones above the key's root.
std::array<int, 3> ChordOf(const MusicSequence& m, long bar) {
  const int degree = m.Chords.empty() ? 0 : m.Chords[static_cast<std::size_t>(bar) % m.Chords.size()] - 1;
  return {DegreeSemitones(m.Scale, degree), DegreeSemitones(m.Scale, degree + 2), DegreeSemitones(m.Scale, degree + 4)};
}

/// A waveform's value at `phase` (0..1).
template <Wave Shape>
double WaveAt(double phase) {
  if constexpr (Shape == Wave::Saw) {
    return 2 * phase - 1;
  } else {
    return 1 - 4 * std::abs(phase - 0.5);
  }
}

/// One oscillator through its envelope and low-pass, added into frames [from, to) of the mix;
/// the level falls by `fall` a frame. The state carries on from one stretch to the next.
struct NoteVoice {
  double Phase = 0, Level = 1, Attack = 0, Filtered = 0;
  double PhaseStep = 0, AttackStep = 1, LowPass = 1, Gain = 1;

  template <Wave Shape>
  void Add(std::vector<float>& out, std::size_t from, std::size_t to, double fall) {
    for (std::size_t i = from; i < to; ++i) {
      Attack = std::min(1.0, Attack + AttackStep);
      Level *= fall;
      Filtered += LowPass * (WaveAt<Shape>(Phase) - Filtered);
      out[i] += static_cast<float>(Gain * Attack * Level * Filtered);
      Phase += PhaseStep;
      if (Phase >= 1) Phase -= 1;
    }
  }
};

/// Adds one note of `instrument` at `hz`, held for `held` frames from `start`, then released
/// until it has fallen by e⁴.
void AddNote(const Mix& mix, std::size_t start, std::size_t held, double hz, double gain, const Instrument& instrument) {
  const double sr = mix.SampleRate;
  const std::size_t end = std::min(mix.Out.size(), start + held + static_cast<std::size_t>(4 * instrument.Release * sr));
  const std::size_t letGo = std::min(end, start + held);
  NoteVoice voice;
  voice.PhaseStep = hz / sr;
  voice.AttackStep = 1.0 / std::max(1.0, instrument.Attack * sr);
  voice.LowPass = 1.0 - std::exp(-TwoPi * std::min(instrument.Cutoff, 0.45 * sr) / sr);
  voice.Gain = gain;
  const double decay = instrument.Decay > 0 ? std::exp(-1.0 / (instrument.Decay * sr)) : 1.0;
  const double release = std::exp(-1.0 / (instrument.Release * sr));
  if (instrument.Shape == Wave::Saw) {
    voice.Add<Wave::Saw>(mix.Out, start, letGo, decay);
    voice.Add<Wave::Saw>(mix.Out, letGo, end, release);
  } else {
    voice.Add<Wave::Triangle>(mix.Out, start, letGo, decay);
    voice.Add<Wave::Triangle>(mix.Out, letGo, end, release);
  }
}

/// Frames a note starting at `step` lasts: its own step and the '-' steps after it.
std::size_t HeldFrames(const Mix& mix, const std::string& pattern, long step, long totalSteps) {
  long steps = 1;
  const auto size = static_cast<long>(pattern.size());
  while (step + steps < totalSteps && pattern[static_cast<std::size_t>((step + steps) % size)] == '-') ++steps;
  return mix.FrameOf(step + steps) - mix.FrameOf(step);
}

/// Plays a note pattern with `instrument`, `octave` octaves above the key's root.
void AddNotePattern(const Mix& mix, const MusicSequence& m, const std::string& pattern, int octave, double gain,
                    const Instrument& instrument) {
  if (pattern.empty() || gain <= 0) return;
  const long totalSteps = static_cast<long>(m.Bars) * StepsPerBar;
  for (long step = 0; step < totalSteps; ++step) {
    const char c = pattern[static_cast<std::size_t>(step % static_cast<long>(pattern.size()))];
    if (c != '1' && c != '3' && c != '5' && c != '8') continue;
    const std::array<int, 3> chord = ChordOf(m, step / StepsPerBar);
    const int semitones = c == '1' ? chord[0] : c == '3' ? chord[1] : c == '5' ? chord[2] : chord[0] + 12;
    const double hz = NoteHz(m.Root + 12 * octave + semitones);
    AddNote(mix, mix.FrameOf(step), HeldFrames(mix, pattern, step, totalSteps), hz, gain, instrument);
  }
}

/// Holds each bar's chord an octave above the bass, two slightly detuned voices a tone.
void AddPad(const Mix& mix, const MusicSequence& m) {
  if (m.PadLevel <= 0) return;
  for (long bar = 0; bar < m.Bars; ++bar) {
    const std::size_t start = mix.FrameOf(bar * StepsPerBar);
    const std::size_t held = mix.FrameOf((bar + 1) * StepsPerBar) - start;
    for (int semitones : ChordOf(m, bar)) {
      const double hz = NoteHz(m.Root + 12 + semitones);
      AddNote(mix, start, held, hz * 1.003, 0.5 * m.PadLevel, PadSynth);
      AddNote(mix, start, held, hz / 1.003, 0.5 * m.PadLevel, PadSynth);
    }
  }
}

enum class Drum { Kick, Snare, Hat };

/// Adds one drum hit at frame `start`: a falling sine thump, a noisy crack or a short hiss.
/// Envelopes fall by a constant factor a frame, so no exponential is taken per sample.
void AddHit(const Mix& mix, std::size_t start, Drum drum, double gain, AudioSynth::NoiseSource& noise) {
  const double sr = mix.SampleRate;
  const double seconds = drum == Drum::Kick ? 0.4 : drum == Drum::Snare ? 0.3 : 0.12;
  const std::size_t end = std::min(mix.Out.size(), start + static_cast<std::size_t>(seconds * sr));
  const auto fall = [sr](double tau) { return std::exp(-1.0 / (tau * sr)); };
  const double hatLowPass = 1.0 - std::exp(-TwoPi * std::min(6000.0, 0.45 * sr) / sr);
  // Kick: body and pitch sweep; snare: rattle and tone; hat: hiss.
  double slow = 1, fast = 1, phase = 0, smoothed = 0;
  const double slowFall = fall(drum == Drum::Kick ? 0.15 : drum == Drum::Snare ? 0.08 : 0.03);
  const double fastFall = fall(drum == Drum::Kick ? 0.04 : 0.05);
  for (std::size_t i = start; i < end; ++i) {
    double s = 0;
    if (drum == Drum::Kick) {
      phase += (45 + 80 * fast) / sr;
      s = std::sin(TwoPi * phase) * slow;
    } else if (drum == Drum::Snare) {
      phase += 185 / sr;
      s = 0.6 * noise.Next() * slow + 0.5 * std::sin(TwoPi * phase) * fast;
    } else {
      const double white = noise.Next();
      smoothed += hatLowPass * (white - smoothed);
      s = (white - smoothed) * slow;  // what the low-pass leaves out
    }
    mix.Out[i] += static_cast<float>(gain * s);
    slow *= slowFall;
    fast *= fastFall;
  }
}

void AddDrumPattern(const Mix& mix, const MusicSequence& m, const std::string& pattern, Drum drum, double gain,
                    AudioSynth::NoiseSource& noise) {
  if (pattern.empty() || gain <= 0) return;
  const long totalSteps = static_cast<long>(m.Bars) * StepsPerBar;
  for (long step = static_cast<long>(m.DrumsFromBar) * StepsPerBar; step < totalSteps; ++step) {
    const char c = pattern[static_cast<std::size_t>(step % static_cast<long>(pattern.size()))];
    if (c == 'x' || c == 'o') AddHit(mix, mix.FrameOf(step), drum, c == 'x' ? gain : 0.5 * gain, noise);
  }
}

/// Brings the peak to `volume` and fades the last few milliseconds, where held notes are cut.
void Master(std::vector<float>& out, int sampleRate, float volume) {
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  const float gain = peak > 0 && std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) / peak : 0.0f;
  for (float& s : out) s *= gain;
  const std::size_t fade = std::min(out.size(), static_cast<std::size_t>(0.02 * sampleRate));
  for (std::size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

}  // namespace

std::size_t MusicFrames(const MusicSequence& music, int sampleRate) {
  if (sampleRate <= 0) return 0;
  return static_cast<std::size_t>(std::lround(music.Length() * static_cast<double>(sampleRate)));
}

void GenerateMusic(std::vector<float>& out, const MusicSequence& music, int sampleRate, float volume) {
  out.clear();
  if (sampleRate <= 0) return;
  MusicSequence m = music;
  CheckMusicSequence(m);  // the fields held to their ranges; loading has reported them already
  const double stepSeconds = 60.0 / m.Tempo / MusicLimits::StepsPerBeat;
  out.assign(MusicFrames(m, sampleRate), 0.0f);
  const Mix mix{out, sampleRate, stepSeconds};
  AddPad(mix, m);
  AddNotePattern(mix, m, m.Bass, 0, m.BassLevel, BassSynth);
  AddNotePattern(mix, m, m.Arp, 2, m.ArpLevel, ArpSynth);
  AudioSynth::NoiseSource noise;
  AddDrumPattern(mix, m, m.Kick, Drum::Kick, 1.2 * m.DrumLevel, noise);
  AddDrumPattern(mix, m, m.Snare, Drum::Snare, 0.8 * m.DrumLevel, noise);
  AddDrumPattern(mix, m, m.Hat, Drum::Hat, 0.5 * m.DrumLevel, noise);
  Master(out, sampleRate, volume);
}

}  // namespace Engine
