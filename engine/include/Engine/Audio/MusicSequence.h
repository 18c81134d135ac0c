#pragma once
// A piece of music written as a step sequence: bass, held chords, an arpeggio and drums over a
// bar-by-bar chord progression, rendered into a clip so the game ships no recorded music.

#include <cstddef>
#include <string>
#include <vector>

#include "Engine/Reflect/FieldVisitor.h"

namespace Engine {

/// The scale the chords and notes of a sequence are taken from.
enum class MusicScale { Major, Minor, Dorian };

template <>
struct EnumTraits<MusicScale> {
  static constexpr EnumMember Members[] = {{"Major", 0}, {"Minor", 1}, {"Dorian", 2}};
};

struct MusicLimits {
  static constexpr float MinTempo = 40;   ///< beats a minute
  static constexpr float MaxTempo = 240;  ///< beats a minute
  static constexpr int MinRoot = 24;      ///< MIDI note (C1)
  static constexpr int MaxRoot = 72;      ///< MIDI note (C5)
  static constexpr int MaxBars = 64;
  static constexpr int MaxPatternSteps = 64;
  static constexpr int StepsPerBeat = 4;  ///< a step is a sixteenth note
  static constexpr int BeatsPerBar = 4;
};

/// What a generated music clip plays. Time runs in steps of a sixteenth note; every pattern is a
/// string with one character a step, repeated over the whole piece, so a 16-step pattern is
/// one bar and a 32-step one spans two.
///
/// Note patterns (Bass, Arp): '1', '3' and '5' play the root, third and fifth of the bar's
/// chord, '8' its root an octave up, '-' holds the note before, '.' rests. Drum patterns
/// (Kick, Snare, Hat): 'x' hits, 'o' hits softly, '.' rests. Any other character is a rest
/// (one error line when the clip loads).
struct MusicSequence {
  float Tempo = 120;  ///< beats a minute, 40..240
  /// MIDI note of the key's root, 24..72 (45 is A2, 110 Hz); the bass plays from it, the chords
  /// an octave and the arpeggio two octaves above.
  int Root = 45;
  MusicScale Scale = MusicScale::Minor;  ///< the key's scale
  /// 1..64 bars of four beats; a piece longer than AudioClipLimits::MaxDuration keeps the bars
  /// that fit (one error line).
  int Bars = 8;
  /// Scale degree 1..7 of each bar's chord (a triad of the scale built on it), repeated over the
  /// bars; empty plays the root chord throughout.
  std::vector<int> Chords{1, 6, 3, 7};
  std::string Bass = "1..1..5.1..1.8..";   ///< note pattern of the bass; empty: no bass
  std::string Arp;                         ///< note pattern of the arpeggio; empty: none
  std::string Kick = "x...x...x...x...";   ///< drum pattern; empty: none
  std::string Snare = "....x.......x...";  ///< drum pattern; empty: none
  std::string Hat = "..x...x...x...x.";    ///< drum pattern; empty: none
  float BassLevel = 0.8f;                  ///< 0..1, loudness of the bass in the mix
  float PadLevel = 0.35f;                  ///< 0..1, loudness of the held chords; 0: none
  float ArpLevel = 0.3f;                   ///< 0..1
  float DrumLevel = 0.8f;                  ///< 0..1
  /// 0..Bars: the bars before this one play without drums, as an intro.
  int DrumsFromBar = 0;

  void Reflect(FieldVisitor& visitor);
  /// s: Bars × 4 beats at Tempo, with the fields held to their ranges.
  float Length() const;
};

/// Holds the fields of `music` to their ranges and returns what it changed in the words of the
/// other clip checks ("Music.Tempo 500 clamped to 240"), "" when nothing.
std::string CheckMusicSequence(MusicSequence& music);

/// Frames GenerateMusic makes of `music` at `sampleRate` Hz.
std::size_t MusicFrames(const MusicSequence& music, int sampleRate);

/// Fills `out` with the piece `music` at `sampleRate` Hz, peaking at `volume` (0..1), fading
/// out over its last few milliseconds. The fields are used held to their ranges; the same
/// arguments always give the same samples.
void GenerateMusic(std::vector<float>& out, const MusicSequence& music, int sampleRate, float volume);

}  // namespace Engine
