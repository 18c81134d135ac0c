#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/MusicSequence.h"
#include "Engine/Runtime.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

constexpr double Hop = 0.01;  // s between envelope points

/// How much the sound's energy rises at each hop: large where a note or a drum strikes.
std::vector<double> OnsetEnvelope(std::span<const float> samples, int sampleRate) {
  const auto hop = static_cast<std::size_t>(Hop * sampleRate);
  std::vector<double> onsets;
  double before = 0;
  for (std::size_t at = 0; at + hop <= samples.size(); at += hop) {
    double energy = 0;
    for (std::size_t i = at; i < at + hop; ++i) energy += static_cast<double>(samples[i]) * samples[i];
    onsets.push_back(std::max(0.0, energy - before));
    before = energy;
  }
  return onsets;
}

/// Mean onset strength on the grid of beats at `bpm` from the clip's start.
double BeatScore(const std::vector<double>& onsets, double bpm) {
  double sum = 0;
  int beats = 0;
  for (double t = 0; t / Hop + 1 < static_cast<double>(onsets.size()); t += 60 / bpm, ++beats) {
    const auto i = static_cast<std::size_t>(std::lround(t / Hop));
    sum += std::max({onsets[i], onsets[i + 1], i > 0 ? onsets[i - 1] : 0.0});
  }
  return beats > 0 ? sum / beats : 0;
}

/// Quietest RMS over windows of `seconds`.
double QuietestWindow(std::span<const float> samples, int sampleRate, double seconds) {
  const auto window = static_cast<std::size_t>(seconds * sampleRate);
  double quietest = 1e9;
  for (std::size_t at = 0; at + window <= samples.size(); at += window) {
    double energy = 0;
    for (std::size_t i = at; i < at + window; ++i) energy += static_cast<double>(samples[i]) * samples[i];
    quietest = std::min(quietest, std::sqrt(energy / static_cast<double>(window)));
  }
  return quietest;
}

struct TrackCase {
  const char* Clip;
  double Tempo;  // beats a minute
  int Bars;
};

class MusicSequenceTest : public TorvanTest::SceneTest {};

TEST_F(MusicSequenceTest, EachTrackSoundsThroughoutAndStrikesOnItsTemposBeat) {
  const TrackCase cases[] = {
      {"audio/music_cruise", 100, 16}, {"audio/music_drive", 128, 16}, {"audio/music_night", 90, 16}};
  RestartOnRepositoryContent();
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.Clip);
    const AudioClip* clip = RuntimeRef().Assets().Load<AudioClip>(c.Clip);
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->Length(), c.Bars * 4 * 60 / c.Tempo, 1e-3);  // known before it is rendered
    const std::size_t frames = clip->FrameCount();
    const auto samples = clip->Samples();
    EXPECT_EQ(samples.size(), frames);
    const float peak = std::abs(
        *std::max_element(samples.begin(), samples.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_NEAR(peak, clip->Volume, 1e-3f);
    EXPECT_GT(QuietestWindow(samples, clip->SampleRate(), 2.0), 0.03) << "a silent stretch";
    const std::vector<double> onsets = OnsetEnvelope(samples, clip->SampleRate());
    const double onBeat = BeatScore(onsets, c.Tempo);
    // A grid a little off the tempo drifts across the bars and mostly misses the hits.
    EXPECT_GT(onBeat, 2.0 * BeatScore(onsets, c.Tempo * 1.05));
    EXPECT_GT(onBeat, 2.0 * BeatScore(onsets, c.Tempo * 0.95));
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(MusicSequenceTest, BadFieldsAreHeldToTheirRangesInOneLineAndTheSameFieldsGiveTheSameSamples) {
  // 300 beats a minute is held to 240, where a bar lasts 1 s: 80 bars keep the 60 that fit.
  WriteContent("audio/odd", R"({"type": "AudioClip", "Generator": "StepSequencer",
      "Music": {"Tempo": 300, "Bars": 80, "Chords": [9], "Kick": "x..q", "Bass": "", "Arp": "1-3-"}})");
  const AudioClip* clip = RuntimeRef().Assets().Load<AudioClip>("audio/odd");
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->Length(), 60.0f, 1e-3f);
  EXPECT_EQ(clip->Music.Kick, "x...");
  ASSERT_EQ(_Log.Errors().size(), 1u);
  for (const char* part :
       {"Music.Tempo 300 clamped to 240", "Music.Bars", "Music.Chords 9 clamped to 7", "Music.Kick"}) {
    EXPECT_NE(_Log.Errors().front().find(part), std::string::npos) << part << " in " << _Log.Errors().front();
  }
  MusicSequence short_;
  short_.Bars = 1;
  std::vector<float> first, second;
  GenerateMusic(first, short_, 8000, 0.5f);
  GenerateMusic(second, short_, 8000, 0.5f);
  EXPECT_EQ(first.size(), 16000u);  // one bar of four beats at 120: 2 s
  EXPECT_EQ(first, second);
}

}  // namespace
