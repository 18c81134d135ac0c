/*
 * Keeps the play state of one sound emitter: a main playback, a list of one-shots and a state of
 * playing, paused or stopped. The methods here only change that state; AudioWorld moves the
 * playbacks on and turns them into voices while the source is registered, from OnEnable to
 * OnDisable. An empty main playback means that no clip is running, whatever the one-shots do.
 */
#include "Engine/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Engine/Audio/AudioWorld.h"
#include "Engine/Core/Log.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Render/RenderChecks.h"

namespace Engine {

using RenderChecks::Clamped;

void AudioSource::Reflect(FieldVisitor& v) {
  v.Visit("Clip", Clip);
  v.Visit("Volume", Volume);
  v.Visit("Pitch", Pitch);
  v.Visit("Loop", Loop);
  v.Visit("Mute", Mute);
  v.Visit("SpatialBlend", SpatialBlend);
  v.Visit("MinDistance", MinDistance);
  v.Visit("MaxDistance", MaxDistance);
  v.Visit("Rolloff", Rolloff);
  v.Visit("DopplerLevel", DopplerLevel);
  v.Visit("PlayOnAwake", PlayOnAwake);
  v.Visit("IgnoreTimeScale", IgnoreTimeScale);
}

void AudioSource::CheckAuthoredFields() {
  std::string issues;
  Volume = Clamped(Volume, 0.0f, 1.0f, "Volume", issues);
  Pitch = Clamped(Pitch, 0.0f, AudioSourceLimits::MaxPitch, "Pitch", issues);
  SpatialBlend = Clamped(SpatialBlend, 0.0f, 1.0f, "SpatialBlend", issues);
  MinDistance = Clamped(MinDistance, AudioSourceLimits::MinDistance, std::numeric_limits<float>::max(), "MinDistance", issues);
  // MinDistance must be corrected first, as it is the lower bound here: 5 with a MaxDistance of 2
  // gives 5 for both.
  MaxDistance = Clamped(MaxDistance, MinDistance, std::numeric_limits<float>::max(), "MaxDistance", issues);
  Rolloff = Clamped(Rolloff, 0.0f, AudioSourceLimits::MaxRolloff, "Rolloff", issues);
  DopplerLevel = Clamped(DopplerLevel, 0.0f, AudioSourceLimits::MaxDopplerLevel, "DopplerLevel", issues);
  if (!issues.empty()) Log::Error("AudioSource on \"{}\": {}", GetSceneObject().Name, issues);
}

void AudioSource::OnEnable() {
  CheckAuthoredFields();
  GetScene().GetRuntime().Audio().AddSource(*this);
  // Runs on each enable, so a source switched off and on starts its clip again from the beginning.
  if (PlayOnAwake && Clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  _HasLastPosition = false;  // a source enabled again elsewhere has not moved there
  GetScene().GetRuntime().Audio().RemoveSource(*this);
}

// Restarts the main clip even if it is already playing and leaves the one-shots alone. A refused
// call is logged once per source, remembered in _Reported.
void AudioSource::Play() {
  if (!Clip) return;
  if (!GetScene().IsLive() || !IsActiveAndEnabled()) {
    if (!(_Reported & ReportedPlayInactive)) {
      Log::Error("AudioSource on \"{}\": Play refused: the source is not enabled on an active object in the scene",
                 GetSceneObject().Name);
      _Reported |= ReportedPlayInactive;
    }
    return;
  }
  _Playback = AudioPlayback{};  // a fresh voice: the backend starts it from the beginning
  _Playback.Clip = Clip;
  _State = PlayState::Playing;
}

// Ends the main clip only. A paused source stays paused, so its one-shots do not start moving
// again.
void AudioSource::StopClip() {
  _Playback = AudioPlayback{};
  if (_State == PlayState::Playing) _State = PlayState::Stopped;
}

void AudioSource::Stop() {
  _Playback = AudioPlayback{};
  _OneShots.clear();
  _State = PlayState::Stopped;
}

void AudioSource::Pause() {
  // A source whose main clip is over can still be paused while one-shots remain.
  if (_State == PlayState::Playing || (_State == PlayState::Stopped && !_OneShots.empty())) _State = PlayState::Paused;
}

void AudioSource::UnPause() {
  if (_State != PlayState::Paused) return;
  // Without a main clip the state becomes Stopped, which still lets the one-shots run on, as only
  // Paused halts them.
  _State = _Playback.Clip ? PlayState::Playing : PlayState::Stopped;
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) {
    Log::Error("AudioSource on \"{}\": PlayOneShot without a clip", GetSceneObject().Name);
    return;
  }
  if (!GetScene().IsLive() || !IsActiveAndEnabled()) return;
  // New shots are added at the back, so at the limit the oldest one makes room.
  if (static_cast<int>(_OneShots.size()) >= AudioSourceLimits::MaxOneShots) _OneShots.erase(_OneShots.begin());
  AudioPlayback& shot = _OneShots.emplace_back();
  shot.Clip = clip;
  shot.VolumeScale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
}

bool AudioSource::IsPlaying() const {
  // Comparing the clips gives false as soon as Clip is reassigned, before AudioWorld has stopped
  // the old playback.
  return _State == PlayState::Playing && _Playback.Clip && Clip.Get() == _Playback.Clip.Get();
}

void AudioSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) {
    Log::Error("AudioSource on \"{}\": SetTime({}) refused: not a number of seconds", GetSceneObject().Name, seconds);
    return;
  }
  AudioClip* clip = _Playback.Clip.Get();
  if (!clip) return;
  // A time outside the clip is held to its ends. Seeked is passed on with the next voice published
  // and then cleared.
  _Playback.Time = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(clip->Length()));
  _Playback.Seeked = true;
}

}  // namespace Engine
