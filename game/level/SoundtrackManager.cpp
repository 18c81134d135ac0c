/*
 * Plays a playlist on one audio source and drives it from UI controls. OnStart has to run first:
 * it finds or adds the source that later calls reach through _AudioSource. Track changes go
 * through PlayNextClip or PlayPreviousClip, which bring currentClipIndex into the list before
 * PlayCurrentClip uses it. isMuted is the shared switch: ToggleMute flips it, and OnUpdate,
 * SetVolume and ShowState act on it.
 */
#include "level/SoundtrackManager.h"

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Graphic.h"

namespace Torvan {

namespace {

constexpr float StartVolume = 0.5f;

/// `index` wrapped into 0..count-1 (count > 0), also from below zero.
std::int32_t Wrapped(std::int64_t index, std::int64_t count) {
  // The first remainder keeps the sign of index, so count is added and the remainder taken again:
  // -1 of 4 gives -1, then 3, and stays 3. The 64-bit arguments let callers step past the largest
  // or smallest 32-bit index without overflow.
  return static_cast<std::int32_t>(((index % count) + count) % count);
}

Engine::Image* ImageOf(const Engine::Button* button) {
  return button ? button->GetSceneObject().GetComponent<Engine::Image>() : nullptr;
}

void Show(const Engine::Component* control, bool visible) {
  if (control) control->GetSceneObject().SetActive(visible);
}

}  // namespace

void SoundtrackManager::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("audioClips", audioClips);
  v.Visit("currentClipIndex", currentClipIndex);
  v.Visit("volumeSlider", volumeSlider);
  v.Visit("muteButton", muteButton);
  v.Visit("nextButton", nextButton);
  v.Visit("previousButton", previousButton);
  v.Visit("isMuted", isMuted);
  v.Visit("mutedColor", mutedColor);
  v.Visit("unmutedColor", unmutedColor);
}

void SoundtrackManager::OnStart() {
  Engine::AudioSource* source = GetComponent<Engine::AudioSource>();
  if (!source) source = GetSceneObject().AddComponent<Engine::AudioSource>();
  source->IgnoreTimeScale = true;
  source->Mute = isMuted;  // a source that plays on awake must not be heard while muted
  _AudioSource = source;
  if (volumeSlider) {
    volumeSlider->OnValueChanged.Add(*this, [this](float volume) { SetVolume(volume); });
    volumeSlider->SetValue(StartVolume);
  }
  // Set directly, because SetVolume, which the slider's handler calls, ignores values while muted.
  source->Volume = StartVolume;
  if (!muteButton) {
    Engine::Log::Error("[{}] SoundtrackManager: muteButton is not set; the player cannot switch the music on",
                       GetSceneObject().Name);
  }
  // Wiring comes before ShowState, which overwrites the button colour that WireControls records.
  WireControls();
  ShowState();
}

void SoundtrackManager::WireControls() {
  if (muteButton) {
    if (const Engine::Image* image = ImageOf(muteButton.Get())) _OriginalColor = image->Color;
    muteButton->OnClick.Add(*this, [this] { ToggleMute(); });
  }
  if (nextButton) nextButton->OnClick.Add(*this, [this] { PlayNextClip(); });
  if (previousButton) previousButton->OnClick.Add(*this, [this] { PlayPreviousClip(); });
}

void SoundtrackManager::OnUpdate() {
  const Engine::AudioSource* source = _AudioSource.Get();
  // A paused source counts as not playing, so without the isMuted test muting would start the next
  // clip, unheard, on the following update.
  if (source && !source->IsPlaying() && !isMuted) PlayNextClip();
}

void SoundtrackManager::PlayNextClip() {
  if (audioClips.empty()) return;
  currentClipIndex =
      Wrapped(static_cast<std::int64_t>(currentClipIndex) + 1, static_cast<std::int64_t>(audioClips.size()));
  PlayCurrentClip();
}

void SoundtrackManager::PlayPreviousClip() {
  if (audioClips.empty()) return;
  currentClipIndex =
      Wrapped(static_cast<std::int64_t>(currentClipIndex) - 1, static_cast<std::int64_t>(audioClips.size()));
  PlayCurrentClip();
}

// Does no range check of its own: both callers return on an empty list and wrap the index first.
void SoundtrackManager::PlayCurrentClip() {
  Engine::AudioSource* source = _AudioSource.Get();
  if (!source) return;
  source->Clip = audioClips[static_cast<std::size_t>(currentClipIndex)];
  source->Play();
}

void SoundtrackManager::SetVolume(float volume) {
  if (isMuted) return;
  if (Engine::AudioSource* source = _AudioSource.Get()) source->Volume = volume;
}

void SoundtrackManager::ToggleMute() {
  isMuted = !isMuted;
  Engine::AudioSource* source = _AudioSource.Get();
  if (source) {
    source->Mute = isMuted;
    if (isMuted && source->IsPlaying()) source->Pause();
    // Muted during clip 2 of 0..3, the player starts clip 3 here. A source that is already
    // playing, such as one that plays on awake, keeps its clip.
    if (!isMuted && !source->IsPlaying()) PlayNextClip();
  }
  ShowState();
}

void SoundtrackManager::ShowState() {
  if (Engine::Image* image = ImageOf(muteButton.Get())) image->Color = isMuted ? mutedColor : unmutedColor;
  Show(volumeSlider.Get(), !isMuted);
  Show(nextButton.Get(), !isMuted);
  Show(previousButton.Get(), !isMuted);
}

}  // namespace Torvan
