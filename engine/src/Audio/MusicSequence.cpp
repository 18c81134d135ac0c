/*
 * Holds a music sequence's fields to the ranges the renderer relies on and works out how long the
 * sequence plays. CheckMusicSequence corrects the sequence in place and gathers its notes into one
 * string. Length changes nothing: it applies the tempo and bar limits to local copies, so it can
 * also be asked of a sequence that has not been checked. Both take the bar limit from BarsThatFit,
 * which keeps the music within the longest clip.
 */
#include "Engine/Audio/MusicSequence.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/RangeChecks.h"

namespace Engine {

using RangeChecks::Clamped;

namespace {

void Note(std::string& issues, const std::string& text) { issues += (issues.empty() ? "" : "; ") + text; }

/// Most bars of `tempo` that fit in a clip.
int BarsThatFit(float tempo) {
  const double barSeconds = MusicLimits::BeatsPerBar * 60.0 / tempo;
  // The small addition keeps rounding from losing a bar that fits exactly: 7.9999999 counts as 8.
  // At least one bar is returned, even if it outlasts the clip.
  return std::max(1, static_cast<int>(std::floor(AudioClipLimits::MaxDuration / barSeconds + 1e-6)));
}

/// Cuts an over-long pattern and turns unknown characters into rests.
void CheckPattern(std::string& pattern, std::string_view allowed, const char* field, std::string& issues) {
  if (pattern.size() > MusicLimits::MaxPatternSteps) {
    Note(issues, fmt::format("Music.{} has {} steps, the first {} are used", field, pattern.size(),
                             MusicLimits::MaxPatternSteps));
    pattern.resize(MusicLimits::MaxPatternSteps);
  }
  int unknown = 0;
  for (char& c : pattern) {
    // A rest is accepted without being in `allowed`; with "1358-", the pattern "1x3-" becomes
    // "1.3-" and counts one unknown.
    if (c == '.' || allowed.find(c) != std::string_view::npos) continue;
    c = '.';
    ++unknown;
  }
  if (unknown > 0) {
    Note(issues, fmt::format("Music.{} has {} steps that are not one of \"{}.\"; they rest", field, unknown, allowed));
  }
}

}  // namespace

void MusicSequence::Reflect(FieldVisitor& v) {
  v.Visit("Tempo", Tempo);
  v.Visit("Root", Root);
  v.Visit("Scale", Scale);
  v.Visit("Bars", Bars);
  v.Visit("Chords", Chords);
  v.Visit("Bass", Bass);
  v.Visit("Arp", Arp);
  v.Visit("Kick", Kick);
  v.Visit("Snare", Snare);
  v.Visit("Hat", Hat);
  v.Visit("BassLevel", BassLevel);
  v.Visit("PadLevel", PadLevel);
  v.Visit("ArpLevel", ArpLevel);
  v.Visit("DrumLevel", DrumLevel);
  v.Visit("DrumsFromBar", DrumsFromBar);
}

float MusicSequence::Length() const {
  // std::clamp would pass a NaN through, so a non-finite tempo is replaced before the division.
  const float tempo =
      std::isfinite(Tempo) ? std::clamp(Tempo, MusicLimits::MinTempo, MusicLimits::MaxTempo) : MusicLimits::MinTempo;
  const int bars = std::clamp(Bars, 1, std::min(MusicLimits::MaxBars, BarsThatFit(tempo)));
  return static_cast<float>(bars * MusicLimits::BeatsPerBar * 60.0 / tempo);
}

std::string CheckMusicSequence(MusicSequence& m) {
  std::string issues;
  m.Tempo = Clamped(m.Tempo, MusicLimits::MinTempo, MusicLimits::MaxTempo, "Music.Tempo", issues);
  m.Root = Clamped(m.Root, MusicLimits::MinRoot, MusicLimits::MaxRoot, "Music.Root", issues);
  m.Bars = Clamped(m.Bars, 1, MusicLimits::MaxBars, "Music.Bars", issues);
  // Needs the tempo already clamped, since the bar length is found by dividing by it.
  if (const int fit = BarsThatFit(m.Tempo); m.Bars > fit) {
    Note(issues, fmt::format("Music.Bars {} last longer than {} s at {} beats a minute; the first {} are used", m.Bars,
                             AudioClipLimits::MaxDuration, m.Tempo, fit));
    m.Bars = fit;
  }
  if (m.Chords.size() > MusicLimits::MaxBars) {
    Note(issues, fmt::format("Music.Chords has {} bars, the first {} are used", m.Chords.size(), MusicLimits::MaxBars));
    m.Chords.resize(MusicLimits::MaxBars);
  }
  // ChordOf subtracts 1 and indexes a seven-note scale, so a 0 here would read before its start.
  // An empty list stays empty and plays the root chord throughout.
  for (int& degree : m.Chords) degree = Clamped(degree, 1, 7, "Music.Chords", issues);
  CheckPattern(m.Bass, "1358-", "Bass", issues);
  CheckPattern(m.Arp, "1358-", "Arp", issues);
  CheckPattern(m.Kick, "xo", "Kick", issues);
  CheckPattern(m.Snare, "xo", "Snare", issues);
  CheckPattern(m.Hat, "xo", "Hat", issues);
  m.BassLevel = Clamped(m.BassLevel, 0.0f, 1.0f, "Music.BassLevel", issues);
  m.PadLevel = Clamped(m.PadLevel, 0.0f, 1.0f, "Music.PadLevel", issues);
  m.ArpLevel = Clamped(m.ArpLevel, 0.0f, 1.0f, "Music.ArpLevel", issues);
  m.DrumLevel = Clamped(m.DrumLevel, 0.0f, 1.0f, "Music.DrumLevel", issues);
  // Comes after Bars has its final value, which is the upper bound. A value equal to Bars leaves
  // the drums silent, as their first step is then the end of the music.
  m.DrumsFromBar = Clamped(m.DrumsFromBar, 0, m.Bars, "Music.DrumsFromBar", issues);
  return issues;
}

}  // namespace Engine
