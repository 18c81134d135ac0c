/*
 * Checks playback, gain, pitch and voice bookkeeping without a sound device, by reading what
 * AudioWorld publishes after each frame. A test puts sources and listeners into the fixture's
 * scene, runs frames, and then inspects Voices() for what sounds and Stopped() for what ended in
 * that frame. Clips are silent and exactly as long as asked, so positions and ends can be computed
 * by hand from frames of 0.02 s. Table-driven tests call Restart for each case, so that voices and
 * listeners of the case before do not count. The last test checks PanPosition alone, with no
 * scene.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// Adds clip, source and listener builders to the scene fixture. The references they return belong
// to objects in the current scene, so they must not be used after Restart.
class AudioSourceTest : public TorvanTest::SceneTest {
 protected:
  AudioWorld& World() { return RuntimeRef().Audio(); }

  /// A silent clip of `seconds` at 1000 Hz, so lengths are exact.
  AudioClip* MakeClip(float seconds) {
    auto clip = std::make_unique<AudioClip>();
    // Adding 0.5 rounds to the nearest sample instead of cutting down, since a product such as 0.3
    // * 1000 may land just under the whole number. At 1000 Hz one sample is one millisecond, so
    // 0.005 s gives 5 samples.
    clip->SetSamples(std::vector<float>(static_cast<std::size_t>(seconds * 1000 + 0.5f), 0.0f), 1, 1000);
    // The counter gives each clip its own asset name, so a second clip in a test does not collide
    // with the first. The asset store takes ownership and the returned pointer is borrowed.
    return static_cast<AudioClip*>(RuntimeRef().Assets().Add("clips/" + std::to_string(++_Clips), std::move(clip)));
  }

  // The object is active when the component is added, so a caller who needs fields set before the
  // source is enabled has to build it by hand, as the play-on-awake test does.
  AudioSource& AddSource(AudioClip* clip, const glm::vec3& position = glm::vec3(0)) {
    SceneObject& o = GetScene().CreateObject("Speaker");
    o.GetTransform().SetPosition(position);
    auto* source = o.AddComponent<AudioSource>();
    source->Clip = clip;
    return *source;
  }

  AudioListener& AddListener(const std::string& name, const glm::vec3& position = glm::vec3(0)) {
    SceneObject& o = GetScene().CreateObject(name);
    o.GetTransform().SetPosition(position);
    return *o.AddComponent<AudioListener>();
  }

  const AudioVoice* VoiceOf(std::uint64_t id) const {
    for (const AudioVoice& v : _Runtime->Audio().Voices()) {
      if (v.Id == id) return &v;
    }
    return nullptr;
  }

  /// Every stop reported while running `frames` frames.
  std::vector<AudioVoiceStop> RunCollectingStops(int frames) {
    std::vector<AudioVoiceStop> stops;
    for (int i = 0; i < frames; ++i) {
      // Stopped() covers one frame and not the whole run, so the stops are gathered after every
      // single frame; running all the frames at once would keep just the last frame's.
      RunFrames(1);
      stops.insert(stops.end(), World().Stopped().begin(), World().Stopped().end());
    }
    return stops;
  }

  int _Clips = 0;
};

struct PlaybackCase {
  const char* Name;
  float ClipLength;  // s
  bool Loop;
  float Pitch;
  float TimeScale;
  float Seconds;  // of real time run
  bool Playing;
  float Time;  // s, expected playback position
  bool IgnoreTimeScale = false;
};

TEST_F(AudioSourceTest, PlaybackAdvancesWithGameTimeAndPitchAndEndsHeadless) {
  // The expected time is seconds * pitch * time scale, less whole clip lengths when looping: 1.5 s
  // at pitch 0.5 gives 0.75, and 1.1 s at pitch 2 gives 2.2, which wraps to 0.2. A clip that has
  // ended reads 0. IgnoreTimeScale drops the scale, so 0.6 s at scale 0.5 stays 0.6.
  const PlaybackCase cases[] = {
      {"plays on", 1, false, 1, 1, 0.5f, true, 0.5f},
      {"double pitch", 1, false, 2, 1, 0.3f, true, 0.6f},
      {"half pitch", 1, false, 0.5f, 1, 1.5f, true, 0.75f},
      {"half time scale", 1, false, 1, 0.5f, 1.2f, true, 0.6f},
      {"stops at its end", 1, false, 1, 1, 1.2f, false, 0},
      {"double pitch ends sooner", 1, false, 2, 1, 0.6f, false, 0},
      {"looping wraps", 1, true, 1, 1, 1.3f, true, 0.3f},
      {"looping at double pitch wraps twice", 1, true, 2, 1, 1.1f, true, 0.2f},
      {"pitch 0 holds", 1, false, 0, 1, 2, true, 0},
      {"time scale 0 holds", 1, false, 1, 0, 2, true, 0},
      {"real time through slow motion", 1, false, 1, 0.5f, 0.6f, true, 0.6f, true},
      {"real time while paused", 1, false, 1, 0, 0.4f, true, 0.4f, true},
  };
  for (const PlaybackCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    AudioSource& source = AddSource(MakeClip(c.ClipLength));
    source.Loop = c.Loop;
    source.Pitch = c.Pitch;
    source.IgnoreTimeScale = c.IgnoreTimeScale;
    RuntimeRef().SetTimeScale(c.TimeScale);
    source.Play();
    RunSeconds(c.Seconds);
    EXPECT_EQ(source.IsPlaying(), c.Playing);
    EXPECT_NEAR(source.Time(), c.Time, 1e-3f);
    // A source that holds at pitch 0 or time scale 0 still has its voice, while one that reached
    // its end has none.
    EXPECT_EQ(World().Voices().size(), c.Playing ? 1u : 0u);
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource& source = AddSource(MakeClip(1));
  source.Play();
  RunSeconds(0.3f);
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPaused());
  // Twice the clip's length, so a clock that kept running during the pause would have ended the
  // sound.
  RunSeconds(2);
  EXPECT_NEAR(source.Time(), 0.3f, 1e-3f);
  // A paused sound stays in the list with its flag set, unlike a stopped one, which leaves it.
  ASSERT_EQ(World().Voices().size(), 1u);
  EXPECT_TRUE(World().Voices()[0].Paused);
  source.UnPause();
  RunSeconds(0.2f);
  EXPECT_TRUE(source.IsPlaying());
  // 0.3 s before the pause plus 0.2 s after it; the 2 s in between do not count.
  EXPECT_NEAR(source.Time(), 0.5f, 1e-3f);
  EXPECT_FALSE(World().Voices()[0].Paused);
  source.Stop();
  source.UnPause();  // nothing to resume
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FLOAT_EQ(source.Time(), 0);
}

TEST_F(AudioSourceTest, MuteSilencesButTimeAdvancesAndTheClipStillEnds) {
  AudioSource& source = AddSource(MakeClip(0.5f));
  source.Mute = true;
  source.Play();
  RunSeconds(0.2f);
  ASSERT_EQ(World().Voices().size(), 1u);
  EXPECT_FLOAT_EQ(World().Voices()[0].Gain, 0);
  EXPECT_NEAR(source.Time(), 0.2f, 1e-3f);
  // 0.2 + 0.4 = 0.6 s, past the end of the 0.5 s clip, so it ends on time although it was muted
  // throughout.
  RunSeconds(0.4f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapFollowTheSourceAndEnd) {
  AudioSource& source = AddSource(MakeClip(10));
  source.Loop = true;
  source.Volume = 0.8f;
  source.Play();
  AudioClip* bang = MakeClip(0.5f);
  source.PlayOneShot(bang, 0.5f);
  source.PlayOneShot(bang);
  RunFrames(1);
  EXPECT_EQ(source.OneShotCount(), 2);
  ASSERT_EQ(World().Voices().size(), 3u);
  // A shot's gain is the source's volume times its own scale: 0.8 * 0.5 = 0.4, and 0.8 with the
  // default scale. Voice 0 is the looping clip; the shots follow in the order they were played.
  EXPECT_NEAR(World().Voices()[1].Gain, 0.4f, 1e-5f);
  EXPECT_NEAR(World().Voices()[2].Gain, 0.8f, 1e-5f);
  EXPECT_FALSE(World().Voices()[1].Loop);
  const std::uint64_t shotId = World().Voices()[1].Id;
  // The shots last 0.5 s, which is 25 frames, and one has already run, so 30 more are enough to
  // end both. The 10 s loop is still in its first pass.
  const auto stops = RunCollectingStops(30);
  EXPECT_EQ(source.OneShotCount(), 0);
  EXPECT_TRUE(source.IsPlaying());  // one-shots never touch the clip
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].Id, shotId);
  EXPECT_TRUE(stops[0].ReachedEnd);

  source.PlayOneShot(bang);
  RunFrames(1);
  source.Stop();  // takes the one-shots with it
  RunFrames(1);
  EXPECT_EQ(source.OneShotCount(), 0);
  EXPECT_EQ(World().Voices().size(), 0u);
  // Both the looping clip and the shot are reported, and neither as having reached its end,
  // because Stop cut them off.
  ASSERT_EQ(World().Stopped().size(), 2u);
  EXPECT_FALSE(World().Stopped()[0].ReachedEnd);
}

// A 5 ms sound fits inside one 20 ms frame, so it starts and ends within the same update. It must
// still be listed for that frame, with both flags set, or whatever plays the voices would miss it;
// its stop is reported one frame later.
TEST_F(AudioSourceTest, ASoundShorterThanAFrameIsStillPublishedOnce) {
  AudioSource& source = AddSource(MakeClip(1));
  source.PlayOneShot(MakeClip(0.005f));
  RunFrames(1);
  EXPECT_EQ(source.OneShotCount(), 0);
  // This is the one-shot alone: the source's own clip was never played.
  ASSERT_EQ(World().Voices().size(), 1u);
  EXPECT_TRUE(World().Voices()[0].Started);
  EXPECT_TRUE(World().Voices()[0].Ended);
  const std::uint64_t id = World().Voices()[0].Id;
  RunFrames(1);
  ASSERT_EQ(World().Stopped().size(), 1u);
  EXPECT_EQ(World().Stopped()[0].Id, id);
  EXPECT_TRUE(World().Stopped()[0].ReachedEnd);
}

TEST_F(AudioSourceTest, VoicesKeepTheirIdWhilePlayingAndARestartIsANewVoice) {
  AudioSource& source = AddSource(MakeClip(1));
  source.Play();
  RunFrames(1);
  ASSERT_EQ(World().Voices().size(), 1u);
  const std::uint64_t first = World().Voices()[0].Id;
  EXPECT_TRUE(World().Voices()[0].Started);
  RunFrames(3);
  EXPECT_EQ(World().Voices()[0].Id, first);
  EXPECT_FALSE(World().Voices()[0].Started);
  // A seek keeps the voice and its id and marks it Seeked. The frame that follows adds its 0.02 s,
  // which is why the time read is 0.77.
  source.SetTime(0.75f);
  RunFrames(1);
  EXPECT_TRUE(World().Voices()[0].Seeked);
  EXPECT_NEAR(World().Voices()[0].Time, 0.77f, 1e-3f);
  // Play on a source that is already playing starts over as a new voice. The old id is reported as
  // stopped before its end, so a consumer can drop it and begin the new one.
  source.Play();
  RunFrames(1);
  ASSERT_EQ(World().Voices().size(), 1u);
  EXPECT_NE(World().Voices()[0].Id, first);
  EXPECT_TRUE(World().Voices()[0].Started);
  ASSERT_EQ(World().Stopped().size(), 1u);
  EXPECT_EQ(World().Stopped()[0].Id, first);
  EXPECT_FALSE(World().Stopped()[0].ReachedEnd);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsThePlaybackOfTheOldOne) {
  AudioSource& source = AddSource(MakeClip(1));
  source.Loop = true;
  source.Play();
  RunFrames(2);
  source.Clip = MakeClip(1);
  // No frame has run since the clip was changed, so the source itself must notice the change when
  // asked and not wait for the next update.
  EXPECT_FALSE(source.IsPlaying());  // at once, so a caller can start the new clip this frame
  RunFrames(1);
  EXPECT_TRUE(World().Voices().empty());
  source.Play();
  RunFrames(1);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(World().Voices()[0].Clip.Get(), source.Clip.Get());
}

// One way of taking a source out of play. The object may be gone some frames after Change, so the
// test looks at the world's lists and not at the source.
struct SwitchCase {
  const char* Name;
  std::function<void(AudioSource&)> Change;
};

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsAndPlayOnAwakePlaysOnEnable) {
  const SwitchCase cases[] = {
      {"disabled", [](AudioSource& s) { s.SetEnabled(false); }},
      {"object inactive", [](AudioSource& s) { s.GetSceneObject().SetActive(false); }},
      {"destroyed", [](AudioSource& s) { s.GetScene().Destroy(s.GetSceneObject()); }},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    SceneObject& o = GetScene().CreateObject("Speaker");
    // Adding the component to an inactive object leaves time to set Clip and PlayOnAwake. On an
    // active object it would be enabled at once, before either was set, and would have nothing to
    // play.
    o.SetActive(false);
    auto* source = o.AddComponent<AudioSource>();
    source->Clip = MakeClip(1);
    source->PlayOnAwake = true;
    o.SetActive(true);
    // Activating the object starts the clip immediately, with no frame in between.
    EXPECT_TRUE(source->IsPlaying());
    source->PlayOneShot(source->Clip);
    RunFrames(1);
    EXPECT_EQ(World().Voices().size(), 2u);
    c.Change(*source);
    RunFrames(2);  // a destruction lands at the end of the first
    EXPECT_TRUE(World().Voices().empty());
    EXPECT_TRUE(World().Sources().empty());
  }
}

TEST_F(AudioSourceTest, PlayingAnInactiveSourceIsOneErrorLine) {
  AudioSource& source = AddSource(MakeClip(1));
  source.SetEnabled(false);
  source.Play();
  // The second refusal must not add a line, or code calling Play every frame would flood the log.
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(_Log.ErrorCountContaining("Play refused"), 1u);
  // A source without a clip is a normal state and logs nothing, so the total stays at the one line
  // from the refusals.
  AddSource(nullptr).Play();  // no clip yet: quietly nothing
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

struct GainCase {
  const char* Name;
  float Distance;  // m from the listener
  float SpatialBlend;
  float MinDistance, MaxDistance;
  float Master;
  float Gain;
  float Rolloff = 1;
};

TEST_F(AudioSourceTest, GainFollowsVolumeDistanceBlendAndMasterVolume) {
  // At 10 m with a minimum of 1 m the falloff is 1 / (1 + rolloff * 9): 1/10 at rolloff 1, 1/19 at
  // 2 and 1 at 0, times the volume of 0.5. Distance is held between minimum and maximum, so 100 m
  // counts as 20 and gives 2/20. Blend mixes full gain with the falloff: 0.5 * (0.5 + 0.5 * 0.1) =
  // 0.275.
  const GainCase cases[] = {
      {"2D ignores distance", 10, 0, 1, 500, 1, 0.5f},
      {"3D falls off with distance", 10, 1, 1, 500, 1, 0.05f},
      {"3D inside the minimum distance", 0.5f, 1, 1, 500, 1, 0.5f},
      {"3D held beyond the maximum distance", 100, 1, 2, 20, 1, 0.05f},
      {"half blend", 10, 0.5f, 1, 500, 1, 0.275f},
      {"master volume", 10, 0, 1, 500, 0.5f, 0.25f},
      {"steeper rolloff", 10, 1, 1, 500, 1, 0.5f / 19, 2},
      {"no rolloff", 10, 1, 1, 500, 1, 0.5f, 0},
  };
  for (const GainCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    // The listener stands away from the origin, so a distance measured from the origin instead
    // would give other gains.
    AddListener("Ears", {5, 0, 0});
    AudioSource& source = AddSource(MakeClip(1), {5, 0, c.Distance});
    source.Volume = 0.5f;
    source.SpatialBlend = c.SpatialBlend;
    source.MinDistance = c.MinDistance;
    source.MaxDistance = c.MaxDistance;
    source.Rolloff = c.Rolloff;
    World().SetMasterVolume(c.Master);
    source.Play();
    RunFrames(1);
    ASSERT_EQ(World().Voices().size(), 1u);
    EXPECT_NEAR(World().Voices()[0].Gain, c.Gain, 1e-5f);
  }
}

struct DopplerCase {
  const char* Name;
  float SourceSpeed;    // m/s towards the listener
  float ListenerSpeed;  // m/s towards the source
  float SpatialBlend;
  float DopplerLevel;
  float Pitch;  // expected playback rate at authored pitch 1
};

TEST_F(AudioSourceTest, MotionAlongTheLineShiftsThePitchWithinLimits) {
  constexpr float C = SpeedOfSound;
  // A closing source divides by what is left of the speed of sound, 1 / (1 - 0.1), while a closing
  // listener multiplies by 1 + 0.1. DopplerLevel scales the speed, so level 2 gives 1 / 0.8, and
  // SpatialBlend scales the resulting shift. The runaway source is faster than sound, where the
  // formula breaks down, and is held at 2.
  const DopplerCase cases[] = {
      {"source closing", 0.1f * C, 0, 1, 1, 1 / 0.9f},
      {"source parting", -0.1f * C, 0, 1, 1, 1 / 1.1f},
      {"listener closing", 0, 0.1f * C, 1, 1, 1.1f},
      {"doubled level", 0.1f * C, 0, 1, 2, 1 / 0.8f},
      {"half 3D", 0.1f * C, 0, 0.5f, 1, 1 + 0.5f * (1 / 0.9f - 1)},
      {"2D has none", 0.1f * C, 0, 0, 1, 1},
      {"turned off", 0.1f * C, 0, 1, 0, 1},
      {"a runaway speed is held", 2000, 0, 1, 1, 2},
  };
  for (const DopplerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    AudioListener& ears = AddListener("Ears", {0, 0, 0});
    // Far enough away that the fastest case, 2000 m/s for three frames or 120 m, does not carry
    // the source past the listener and turn closing into parting.
    AudioSource& source = AddSource(MakeClip(10), {0, 0, 500});
    source.Loop = true;
    source.SpatialBlend = c.SpatialBlend;
    source.DopplerLevel = c.DopplerLevel;
    source.Play();
    RunFrames(1);  // the first frame has no motion to go by
    ASSERT_EQ(World().Voices().size(), 1u);
    EXPECT_FLOAT_EQ(World().Voices()[0].Pitch, 1);
    const float dt = RuntimeRef().GetTime().FixedDeltaTime;
    for (int frame = 0; frame < 3; ++frame) {
      // The source sits at +z from the listener, so closing moves it towards -z and moves the
      // listener towards +z. Speed is not set anywhere; it has to be worked out from these steps
      // of speed * dt per frame.
      source.GetTransform().SetPosition(source.GetTransform().Position() - glm::vec3(0, 0, c.SourceSpeed * dt));
      ears.GetTransform().SetPosition(ears.GetTransform().Position() + glm::vec3(0, 0, c.ListenerSpeed * dt));
      RunFrames(1);
    }
    ASSERT_EQ(World().Voices().size(), 1u);
    EXPECT_NEAR(World().Voices()[0].Pitch, c.Pitch, 1e-4f);
  }
}

// Silent sources are passed over lightly each frame, but they still keep track of where they
// are: a car's knock or scrape heard while it moves is shifted from its very first frame.
TEST_F(AudioSourceTest, ASourceThatMovedWhileSilentIsShiftedFromItsFirstSoundingFrame) {
  AddListener("Ears", {0, 0, 0});
  AudioSource& source = AddSource(MakeClip(10), {0, 0, 500});
  source.Loop = true;
  source.SpatialBlend = 1;
  const float step = 0.1f * SpeedOfSound * RuntimeRef().GetTime().FixedDeltaTime;
  for (int frame = 0; frame < 3; ++frame) {
    // Two frames pass in silence and the third is the first to sound. If positions were tracked
    // for playing sources only, that frame would have no earlier position and its pitch would be
    // 1.
    if (frame == 2) source.Play();
    source.GetTransform().SetPosition(source.GetTransform().Position() - glm::vec3(0, 0, step));
    RunFrames(1);
  }
  ASSERT_EQ(World().Voices().size(), 1u);
  EXPECT_NEAR(World().Voices()[0].Pitch, 1 / 0.9f, 1e-4f);
}

TEST_F(AudioSourceTest, OverTheVoiceLimitTheQuietestAreVirtualAndKeepTheirClock) {
  AddListener("Ears");
  World().SetAudibleVoiceLimit(2);
  std::vector<AudioSource*> sources;
  // The sources differ in volume alone, so with a limit of 2 the one at 0.2 is the one to go
  // virtual.
  for (float volume : {0.2f, 0.8f, 0.5f}) {
    AudioSource* source = &AddSource(MakeClip(10));
    source->Volume = volume;
    source->Play();
    sources.push_back(source);
  }
  // Flags come in the order of Voices(), which here is the order in which the sources were added.
  const auto virtualOf = [this] {
    std::vector<bool> flags;
    for (const AudioVoice& v : World().Voices()) flags.push_back(v.Virtual);
    return flags;
  };
  RunFrames(10);
  EXPECT_EQ(virtualOf(), (std::vector<bool>{true, false, false}));
  const std::uint64_t quietId = World().Voices()[0].Id;
  sources[0]->Volume = 1;  // now the loudest: it comes back where its clock has got to
  sources[2]->Volume = 0.1f;
  RunFrames(1);
  EXPECT_EQ(virtualOf(), (std::vector<bool>{false, false, true}));
  // The same id without Started shows that the voice went on and was not begun again. Its time
  // equals that of a voice that was audible throughout, so its clock ran on while it was virtual.
  EXPECT_EQ(World().Voices()[0].Id, quietId);
  EXPECT_FALSE(World().Voices()[0].Started);
  EXPECT_NEAR(World().Voices()[0].Time, World().Voices()[1].Time, 1e-6f);
}

TEST_F(AudioSourceTest, OnlyTheFirstEnabledListenerCounts) {
  EXPECT_EQ(World().ActiveListener(), nullptr);
  RunFrames(1);
  EXPECT_FALSE(World().Listener().HasListener);
  AudioListener& first = AddListener("First", {1, 2, 3});
  AudioListener& second = AddListener("Second", {7, 0, 0});
  // Several frames with two listeners enabled, to show that the notice is logged once and not for
  // each frame.
  RunFrames(3);
  EXPECT_EQ(World().ActiveListener(), &first);
  EXPECT_EQ(World().Listener().Position, glm::vec3(1, 2, 3));
  const auto listenerLines = [this] {
    return std::count_if(_Log.Infos().begin(), _Log.Infos().end(),
                         [](const std::string& line) { return line.find("audio listeners are enabled") != std::string::npos; });
  };
  EXPECT_EQ(listenerLines(), 1);
  EXPECT_TRUE(_Log.HasInfo("only the first, on \"First\""));
  first.SetEnabled(false);
  RunFrames(1);
  EXPECT_EQ(World().ActiveListener(), &second);
  EXPECT_EQ(World().Listener().Position, glm::vec3(7, 0, 0));
  first.SetEnabled(true);  // enabled later: it waits behind the second
  RunFrames(1);
  EXPECT_EQ(World().ActiveListener(), &second);
  // Enabling the first again makes two enabled listeners once more after a frame with one, so the
  // notice comes a second time.
  EXPECT_EQ(listenerLines(), 2);
}

TEST_F(AudioSourceTest, OneShotsAtAPointAreVoicesThatEnd) {
  AddListener("Ears");
  AudioClip* clip = MakeClip(0.3f);
  World().PlayClipAtPoint(clip, {0, 0, 10}, 0.8f);
  // Neither a missing clip nor a position that is not a number may start a voice; each logs one
  // error, which makes the two counted below.
  World().PlayClipAtPoint(nullptr, {0, 0, 0});
  World().PlayClipAtPoint(clip, {0, std::nanf(""), 0});
  EXPECT_EQ(_Log.Errors().size(), 2u);
  RunFrames(1);
  EXPECT_EQ(World().PointVoiceCount(), 1);
  ASSERT_EQ(World().Voices().size(), 1u);
  // 0.8 volume times 1/10 for a distance of 10 m with a minimum of 1 m. Point sounds are fully 3D.
  EXPECT_NEAR(World().Voices()[0].Gain, 0.08f, 1e-5f);
  EXPECT_FLOAT_EQ(World().Voices()[0].SpatialBlend, 1);
  // Together with the frame already run this makes 0.32 s, just past the 0.3 s clip.
  RunSeconds(0.3f);
  EXPECT_EQ(World().PointVoiceCount(), 0);
  EXPECT_TRUE(World().Voices().empty());
}

TEST_F(AudioSourceTest, AFieldSetToNotANumberIsOneErrorLineAndTheDefaultIsUsed) {
  AudioSource& source = AddSource(MakeClip(1));
  source.Play();
  // Set after Play, so the check cannot be confined to the moment of starting. The default pitch
  // of 1 gives 0.5 s of playback, and the 25 frames that meet the bad value log a single line
  // between them.
  source.Pitch = std::nanf("");
  RunSeconds(0.5f);
  EXPECT_NEAR(source.Time(), 0.5f, 1e-3f);
  EXPECT_EQ(_Log.ErrorCountContaining("Pitch not a finite number"), 1u);
}

TEST_F(AudioSourceTest, ASourceInADataFileLoadsItsClipAndPlaysOnAwake) {
  // The files are written before Restart, so the runtime has them in place when it starts. The
  // scene must also be listed in "scenes" to be loaded by name.
  WriteContent("audio/hum", R"({"type": "AudioClip", "Generator": "EngineHum", "Frequency": 50, "Duration": 1})");
  WriteContent("scenes", R"({"scenes": ["garage"]})");
  WriteContent("garage", R"({"type": "Scene", "objects": [
      {"name": "Ears", "components": [{"type": "AudioListener"}]},
      {"name": "Engine", "position": [0, 0, 4], "components": [{"type": "AudioSource", "Clip": "audio/hum",
        "Loop": true, "Volume": 0.6, "Pitch": 5, "SpatialBlend": 1, "MinDistance": 2}]}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("garage"));
  RunSeconds(1.5f);
  auto* source = GetScene().Find("Engine")->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->Pitch, 3);  // clamped on enable
  // Pitch 5 is held at 3, so 1.5 s of play covers 4.5 s of a looping 1 s clip and stands at 0.5.
  EXPECT_NEAR(source->Time(), 0.5f, 1e-3f);
  ASSERT_EQ(World().Voices().size(), 1u);
  // 0.6 volume times 2/4: minimum distance 2 m, with the listener 4 m away at the origin.
  EXPECT_NEAR(World().Voices()[0].Gain, 0.3f, 1e-5f);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("AudioSource on \"Engine\": Pitch 5 clamped to 3"));
}

struct PanCase {
  const char* Name;
  glm::vec3 Voice;
  float Blend;
  glm::vec3 Expected;  // relative to a listener at the origin facing +z
};

TEST(AudioPanTest, PanTurnsFromStraightAheadToTheTrueDirection) {
  // Blend turns the direction from straight ahead by that share of the angle: half of 90 degrees
  // is 45, hence 0.7071 on both axes, and half of 180 lies exactly to one side. A voice on the
  // listener has no direction and gives zero instead of dividing by a zero length.
  const PanCase cases[] = {
      {"right, 3D", {5, 0, 0}, 1, {1, 0, 0}},
      {"right, 2D", {5, 0, 0}, 0, {0, 0, 1}},
      {"right, half", {5, 0, 0}, 0.5f, {0.70710678f, 0, 0.70710678f}},
      {"behind, half", {0, 0, -5}, 0.5f, {-1, 0, 0}},
      {"on the listener", {0, 0, 0}, 1, {0, 0, 0}},
  };
  for (const PanCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const glm::vec3 p = PanPosition(AudioListenerPose{}, c.Voice, c.Blend);
    // Magnitudes are compared because a voice directly behind can be reached by turning either
    // way, so x may be -1 or 1.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(std::abs(p[axis]), std::abs(c.Expected[axis]), 1e-5f);
  }
}

}  // namespace
