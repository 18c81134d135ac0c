/*
 * Listens to what the audio world mixes by recording it as interleaved stereo samples. An
 * AudioCapture is added to the runtime as a system, sources play clips built in code, RunFrames
 * moves time forward, and the tests then measure the captured samples. The capture must be in
 * place before the frames run and be removed from the runtime before it is destroyed.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioCapture.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class AudioMixerTest : public TorvanTest::SceneTest {
 protected:
  // The loop over mid-sound changes calls this too. Assigning _Capture destroys the old one, so
  // TearDown must have run first.
  void SetUp() override {
    _Capture = std::make_unique<AudioCapture>(RuntimeRef());
    RuntimeRef().AddSystem(*_Capture);
    SceneObject& ears = GetScene().CreateObject("Ears");
    ears.AddComponent<AudioListener>();
  }
  void TearDown() override { RuntimeRef().RemoveSystem(*_Capture); }

  /// A steady 441 Hz sine at full scale, one second, looping cleanly.
  AudioClip* Tone() {
    auto clip = std::make_unique<AudioClip>();
    clip->Generator = AudioGenerator::Sine;
    clip->Frequency = 441;
    clip->Rebuild();
    return static_cast<AudioClip*>(RuntimeRef().Assets().Add("clips/tone", std::move(clip)));
  }

  AudioSource& Speaker(AudioClip* clip, const glm::vec3& position) {
    SceneObject& o = GetScene().CreateObject("Speaker");
    o.GetTransform().SetPosition(position);
    auto* source = o.AddComponent<AudioSource>();
    source->Clip = clip;
    source->Loop = true;
    return *source;
  }

  /// Largest left and right values over frames [from, to) of the capture.
  std::pair<float, float> Peaks(std::size_t from, std::size_t to) const {
    float left = 0, right = 0;
    const auto& s = _Capture->Samples();
    for (std::size_t f = from; f < to; ++f) {
      left = std::max(left, std::abs(s[2 * f]));
      right = std::max(right, std::abs(s[2 * f + 1]));
    }
    return {left, right};
  }

  /// Largest change from one frame to the next on either channel.
  float LargestStep() const {
    const auto& s = _Capture->Samples();
    float largest = 0;
    // i - 2 is the same channel one frame earlier, because left and right samples alternate.
    for (std::size_t i = 2; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 2]));
    return largest;
  }

  std::unique_ptr<AudioCapture> _Capture;
};

TEST_F(AudioMixerTest, ACaptureHoldsTheRunsRealTimeAndPansByDirection) {
  AudioSource& source = Speaker(Tone(), {5, 0, 0});  // to the listener's right
  source.SpatialBlend = 1;
  // At 5 units the source is inside MinDistance, so distance should not weaken it and only
  // direction parts the channels.
  source.MinDistance = 10;
  source.Play();
  RunFrames(25);
  const float dt = RuntimeRef().GetTime().FixedDeltaTime;
  EXPECT_NEAR(static_cast<double>(_Capture->FrameCount()), 25.0 * dt * _Capture->SampleRate(), 1.0);
  const auto [left, right] = Peaks(0, _Capture->FrameCount());
  EXPECT_GT(right, 0.9f);
  EXPECT_LT(left, 0.1f);
}

enum class Change { Volume, Stop, TurnVirtual, Pause };

TEST_F(AudioMixerTest, ChangesMidSoundGlideInsteadOfClicking) {
  const struct {
    const char* Name;
    Change What;
  } cases[] = {{"volume drop", Change::Volume}, {"stop", Change::Stop}, {"turned virtual", Change::TurnVirtual},
               {"pause", Change::Pause}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a new capture, so LargestStep measures its sound alone; the old capture
    // leaves the runtime before Restart.
    TearDown();
    Restart();
    SetUp();
    AudioClip* tone = Tone();
    AudioSource& source = Speaker(tone, {0, 0, 0});
    AudioSource& louder = Speaker(tone, {0, 0, 0});
    louder.Volume = 0;  // silent until it takes the only audible voice
    RuntimeRef().Audio().SetAudibleVoiceLimit(1);
    source.Play();
    RunFrames(10);
    switch (c.What) {
      case Change::Volume: source.Volume = 0.1f; break;
      case Change::Stop: source.Stop(); break;
      // With one audible voice, 0.01 beats 0.005, so the tone turns virtual. The newcomer is too
      // quiet to add a noticeable step of its own.
      case Change::TurnVirtual: louder.Volume = 0.01f, louder.Play(), source.Volume = 0.005f; break;
      case Change::Pause: source.Pause(); break;
    }
    RunFrames(10);
    // The tone alone moves at most 2π × 441 ÷ 44100 × 0.71 ≈ 0.045 a frame; a cut would jump by up to 0.7.
    EXPECT_LT(LargestStep(), 0.06f);
  }
}

TEST_F(AudioMixerTest, AVirtualVoiceComesBackWhereItsClockHasGot) {
  // A clip whose value is its own time in seconds, so the capture shows where it is read.
  auto ramp = std::make_unique<AudioClip>();
  std::vector<float> samples(1000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) / 1000.0f;
  // 1000 samples at 1000 Hz last 1 s, so sample 400 holds 0.4.
  ASSERT_TRUE(ramp->SetSamples(samples, 1, 1000));
  AudioClip* clip = static_cast<AudioClip*>(RuntimeRef().Assets().Add("clips/ramp", std::move(ramp)));
  AudioSource& quiet = Speaker(clip, {0, 0, 0});
  AudioSource& loud = Speaker(Tone(), {0, 0, 0});
  // Half volume makes this the voice that loses the single audible place to the tone.
  quiet.Volume = 0.5f;
  RuntimeRef().Audio().SetAudibleVoiceLimit(1);
  quiet.Play();
  loud.Play();
  RunFrames(20);  // 0.4 s unheard
  loud.Stop();
  RunFrames(1);
  const std::size_t end = _Capture->FrameCount();
  // Divides out the volume and the centre pan to recover the clip's own value: a ramp at 0.42 is
  // captured as 0.42 × 0.5 × 0.707 ≈ 0.148.
  const float heard = _Capture->Samples()[2 * (end - 1)] / (0.5f * std::sqrt(0.5f));  // 2D: centre pan
  ASSERT_EQ(RuntimeRef().Audio().Voices().size(), 1u);
  EXPECT_NEAR(heard, RuntimeRef().Audio().Voices()[0].Time, 0.025f) << "it resumes at the core's time, not where it went quiet";
  // After 21 frames of 0.02 s the clock is near 0.42; a voice resumed from its start would read
  // about 0.02.
  EXPECT_GT(heard, 0.35f);
}

}  // namespace
