/*
 * Builds a music player in a scene, works it through its buttons, its slider and direct calls, and
 * checks which clip sounds, how the mute button is coloured and whether the other controls show.
 * The fixture makes the clips and controls and runs the frame in which the component starts. It
 * keeps the clips in list order, so the clip on the audio source can be turned back into an index.
 * The last test loads the repository's own template instead and compares clips directly.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Data/Asset.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Slider.h"
#include "SceneFixture.h"
#include "level/SoundtrackManager.h"

namespace {

using Torvan::SoundtrackManager;

const glm::vec4 Red{1, 0, 0, 1};
const glm::vec4 Green{0, 1, 0, 1};

class SoundtrackManagerTest : public TorvanTest::SceneTest {
 protected:
  /// A music player with `clips` silent clips of `seconds` each and every control, started.
  SoundtrackManager& Player(int clips, float seconds = 0.1f) {
    Engine::SceneObject& o = GetScene().CreateObject("Music");
    auto* manager = o.AddComponent<SoundtrackManager>();
    for (int i = 0; i < clips; ++i) {
      auto clip = std::make_unique<Engine::AudioClip>();
      // One channel at 1000 samples a second: 0.1f gives 100 samples, 1.0f gives 1000.
      clip->SetSamples(std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.0f), 1, 1000);
      // The asset store takes the clip over; `_Clips` keeps only the pointer that Add returns, in
      // the same order as `audioClips`.
      _Clips.push_back(
          static_cast<Engine::AudioClip*>(RuntimeRef().Assets().Add("clips/" + std::to_string(i), std::move(clip))));
      manager->audioClips.emplace_back(_Clips.back());
    }
    manager->muteButton = Control<Engine::Button>("Mute", true);
    manager->nextButton = Control<Engine::Button>("Next", false);
    manager->previousButton = Control<Engine::Button>("Previous", false);
    manager->volumeSlider = Control<Engine::Slider>("Volume", false);
    // Clips and controls have to be in place before this frame, because the component starts in
    // it.
    RunFrames(1);
    return *manager;
  }

  template <class T>
  T* Control(const std::string& name, bool withImage) {
    Engine::SceneObject& o = GetScene().CreateObject(name);
    // Only the mute button is asked for an image, since MuteColor reads it. White is the value
    // that `originalColor` is later compared with.
    if (withImage) o.AddComponent<Engine::Image>()->Color = {1, 1, 1, 1};
    return o.AddComponent<T>();
  }

  /// Index of the clip the player's source plays; -1 when none plays.
  int Playing(const SoundtrackManager& manager) const {
    // Three cases give -1: no source, a source that is stopped or paused, and a clip that Player
    // did not add.
    const Engine::AudioSource* source = manager.audioSource();
    if (!source || !source->IsPlaying()) return -1;
    for (std::size_t i = 0; i < _Clips.size(); ++i) {
      if (source->Clip.Get() == _Clips[i]) return static_cast<int>(i);
    }
    return -1;
  }

  static glm::vec4 MuteColor(const SoundtrackManager& manager) {
    return manager.muteButton->GetSceneObject().GetComponent<Engine::Image>()->Color;
  }

  static bool ControlsShown(const SoundtrackManager& manager) {
    // The slider answers for all three controls; a button that disagrees with it fails the test
    // here.
    const bool slider = manager.volumeSlider->GetSceneObject().ActiveSelf();
    EXPECT_EQ(manager.nextButton->GetSceneObject().ActiveSelf(), slider);
    EXPECT_EQ(manager.previousButton->GetSceneObject().ActiveSelf(), slider);
    return slider;
  }

  std::vector<Engine::AudioClip*> _Clips;
};

TEST_F(SoundtrackManagerTest, TheFirstUnmutePlaysTheSecondClipAndTheListPlaysOnByItself) {
  SoundtrackManager& manager = Player(3);
  EXPECT_EQ(Playing(manager), -1);
  // Index 0 is passed over: the first unmute starts clip 1.
  manager.muteButton->OnClick.Invoke();
  EXPECT_EQ(Playing(manager), 1);
  std::vector<int> heard{1};
  // The limit of 40 frames ends the loop if the list stalls; otherwise it stops at the fourth clip
  // heard.
  for (int frame = 0; frame < 40 && heard.size() < 4; ++frame) {
    RunFrames(1);
    // A clip is noted once however many frames it lasts, and frames in which nothing plays are
    // skipped.
    if (Playing(manager) != heard.back() && Playing(manager) >= 0) heard.push_back(Playing(manager));
  }
  // After the last clip, 2, the list wraps to 0 with no button pressed.
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 0, 1}));
  manager.previousButton->OnClick.Invoke();
  EXPECT_EQ(Playing(manager), 0);
  EXPECT_EQ(manager.audioSource()->Time(), 0.0f);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(SoundtrackManagerTest, WhileMutedOnlyTheRedMuteButtonShowsAndVolumeChangesAreIgnored) {
  SoundtrackManager& manager = Player(3);
  Engine::AudioSource& source = *manager.audioSource();
  EXPECT_TRUE(manager.isMuted);
  EXPECT_EQ(MuteColor(manager), Red);
  EXPECT_EQ(manager.originalColor(), glm::vec4(1, 1, 1, 1));
  EXPECT_FALSE(ControlsShown(manager));
  EXPECT_EQ(manager.volumeSlider->Value(), 0.5f);
  EXPECT_EQ(source.Volume, 0.5f);
  EXPECT_TRUE(source.IgnoreTimeScale);

  manager.SetVolume(0.9f);  // as the slider would, were it reachable
  // The call made while muted is dropped: the volume stays at the starting 0.5.
  EXPECT_EQ(source.Volume, 0.5f);

  manager.ToggleMute();
  EXPECT_EQ(MuteColor(manager), Green);
  EXPECT_TRUE(ControlsShown(manager));
  EXPECT_FALSE(source.Mute);
  // Unmuted, the same kind of change arrives at the source through the slider.
  manager.volumeSlider->SetValue(0.25f);
  EXPECT_EQ(source.Volume, 0.25f);

  manager.ToggleMute();
  EXPECT_EQ(MuteColor(manager), Red);
  EXPECT_FALSE(ControlsShown(manager));
  // Muting does two things to the source: it silences it and pauses it, so the clip does not run
  // on unheard.
  EXPECT_TRUE(source.Mute);
  EXPECT_TRUE(source.IsPaused());
}

TEST_F(SoundtrackManagerTest, MutingAndUnmutingDuringTheThirdClipStartsTheFirstFromItsBeginning) {
  // Clips of a full second, so the ten frames below do not reach the end of one and move the list
  // on.
  SoundtrackManager& manager = Player(3, 1.0f);
  manager.ToggleMute();
  manager.nextButton->OnClick.Invoke();
  ASSERT_EQ(Playing(manager), 2);
  RunFrames(10);
  EXPECT_GT(manager.audioSource()->Time(), 0.1f);
  manager.ToggleMute();
  RunFrames(5);  // paused: nothing moves on while muted
  EXPECT_EQ(manager.currentClipIndex, 2);
  // Unmuting moves to the next clip rather than resuming: from 2, the last of three, it wraps to
  // 0.
  manager.ToggleMute();
  EXPECT_EQ(Playing(manager), 0);
  EXPECT_EQ(manager.audioSource()->Time(), 0.0f);
}

TEST_F(SoundtrackManagerTest, AnEmptyPlaylistNeverPlaysAndRaisesNothing) {
  SoundtrackManager& manager = Player(0);
  manager.ToggleMute();
  manager.nextButton->OnClick.Invoke();
  manager.previousButton->OnClick.Invoke();
  RunFrames(5);
  // Playing would give -1 here whatever the source did, as `_Clips` is empty, so the source is
  // asked directly.
  EXPECT_FALSE(manager.audioSource()->IsPlaying());
  EXPECT_EQ(manager.currentClipIndex, 0);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(SoundtrackManagerTest, TheLevelControlsTemplatePlaysTheGeneratedTracksInRealTime) {
  RestartOnRepositoryContent();
  auto* controls = RuntimeRef().Assets().Load<Engine::Template>("templates/ui/level_controls");
  ASSERT_NE(controls, nullptr);
  Engine::SceneObject* root = GetScene().Instantiate(*controls->Root());
  ASSERT_NE(root, nullptr);
  RunFrames(1);
  auto* manager = root->GetComponentInChildren<SoundtrackManager>();
  ASSERT_NE(manager, nullptr);
  // Fatal, because entry 1 is read below.
  ASSERT_EQ(manager->audioClips.size(), 3u);
  manager->muteButton->OnClick.Invoke();
  EXPECT_EQ(manager->audioSource()->Clip.Get(), manager->audioClips[1].Get());
  root->GetTransform().Find("SlowMotion")->GetSceneObject().GetComponent<Engine::Button>()->OnClick.Invoke();
  EXPECT_EQ(RuntimeRef().GetTime().TimeScale, 0.7f);
  RunSeconds(1);
  // Music slowed with the game would stand near 0.7 after this second, far outside the tolerance
  // of 0.03.
  EXPECT_NEAR(manager->audioSource()->Time(), 1.0f, 0.03f);  // slow motion does not slow the music
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

}  // namespace
