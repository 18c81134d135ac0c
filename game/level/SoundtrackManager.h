#pragma once
// The level's music player: a playlist played one clip after another, with next and previous
// buttons, a volume slider and a mute button. It starts muted.

#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Slider.h"

namespace Torvan {

/// Two states: muted (no music, only the mute button shown, in mutedColor) and playing (music,
/// every control shown, the button in unmutedColor). While playing, a clip that ends is
/// followed by the next one of the list, wrapping; unmuting starts the next clip from its
/// beginning rather than resuming the paused one.
///
/// The music keeps real time: its source ignores the time scale, so slow motion neither slows
/// the tracks nor leaves gaps between them. Without a muteButton it logs one error line and
/// runs on (ToggleMute can still be called from code).
class SoundtrackManager : public Engine::Component {
 public:
  // ---- authored ----
  /// The playlist; may be empty (then nothing ever plays).
  std::vector<Engine::Handle<Engine::AudioClip>> audioClips;
  /// Index into audioClips of the clip last selected; the first clip heard is the one after it
  /// (index 1 from the default 0). Any integer: it is taken modulo the list's length.
  std::int32_t currentClipIndex = 0;
  /// Volume control, 0..1; optional. Shown only while playing.
  Engine::Handle<Engine::Slider> volumeSlider;
  /// Mute toggle; its object's Image shows the state by colour. Required.
  Engine::Handle<Engine::Button> muteButton;
  /// Playlist navigation; optional. Shown only while playing.
  Engine::Handle<Engine::Button> nextButton;
  Engine::Handle<Engine::Button> previousButton;
  /// Start state; true: the player starts muted. Flipped by ToggleMute.
  bool isMuted = true;
  glm::vec4 mutedColor{1, 0, 0, 1};    ///< RGBA 0..1, the mute button while muted
  glm::vec4 unmutedColor{0, 1, 0, 1};  ///< RGBA 0..1, the mute button while playing

  void Reflect(Engine::FieldVisitor& v) override;
  /// Finds or adds the audio source (volume 0.5, muted as isMuted), sets the slider to 0.5 and
  /// wires the controls, then shows the state.
  void OnStart() override;
  /// While not muted, a source that is not playing (its clip ended) plays the next clip.
  void OnUpdate() override;

  /// currentClipIndex ← the next index (wrapping); plays that clip from its start. An empty
  /// list does nothing.
  void PlayNextClip();
  /// currentClipIndex ← the previous index (wrapping); plays that clip from its start. An empty
  /// list does nothing.
  void PlayPreviousClip();
  /// 0..1: the source's volume, while not muted; ignored while muted.
  void SetVolume(float volume);
  /// Flips isMuted and the source's mute flag. Muting pauses the clip; unmuting plays the next
  /// clip from its beginning when the source is not playing (a paused one counts as not).
  /// Then shows the state.
  void ToggleMute();

  // ---- run-time state ----
  /// The source the music plays on; absent before the first frame.
  Engine::AudioSource* audioSource() const { return _AudioSource.Get(); }
  /// The mute button image's colour at the first frame; nothing reads it.
  const glm::vec4& originalColor() const { return _OriginalColor; }

 private:
  /// Sets the clip at currentClipIndex on the source and plays it from its start.
  void PlayCurrentClip();
  /// The mute button's colour and the controls' visibility for the state.
  void ShowState();
  void WireControls();

  Engine::Handle<Engine::AudioSource> _AudioSource;
  glm::vec4 _OriginalColor{1, 1, 1, 1};
};

}  // namespace Torvan
