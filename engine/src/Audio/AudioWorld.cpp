/*
 * Turns the enabled sources and the sounds played at a point into a fresh list of voices on each
 * Present. Every playback goes through Step, which moves its time on and publishes a voice with
 * its gain, pitch and position relative to the listener's pose. The listener is therefore updated
 * first; the voice limit and the list of stopped voices need the complete voice list and come
 * last. Voice ids link one Present to the next.
 */
#include "Engine/Audio/AudioWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <glm/geometric.hpp>

#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

namespace {

// A source registered twice would be advanced twice a frame, so an item already in the list is
// skipped.
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

/// Moves `time` on by `step`; true when a clip that does not loop has reached its end.
bool Advance(double& time, double step, double length, bool loop) {
  if (length <= 0) return true;  // a silent clip is over as soon as it starts
  time += step;
  if (time < length) return false;
  if (loop) {
    // The remainder keeps the loop in time, even for a step longer than the clip: at 1.9 s of a 2
    // s clip, a step of 0.3 s lands on 0.2 s.
    time = std::fmod(time, length);
    return false;
  }
  time = length;
  return true;
}

}  // namespace

AudioWorld::AudioWorld(Runtime& runtime) : _Runtime(runtime) {}
AudioWorld::~AudioWorld() = default;

void AudioWorld::Present() {
  const Engine::Time& time = _Runtime.GetTime();
  const bool timeStopped = time.TimeScale <= 0;
  const double dt = time.DeltaTime;
  _Voices.clear();
  _ReachedEnd.clear();
  UpdateListener(dt);
  for (AudioSource* source : _Sources) {
    if (source->IgnoreTimeScale) {
      // Unscaled time also goes with never being halted, so these sources play on while TimeScale
      // is 0.
      AdvanceSource(*source, time.UnscaledDeltaTime, false);
    } else {
      AdvanceSource(*source, dt, timeStopped);
    }
  }
  AdvancePointVoices(dt, timeStopped);
  LimitVoices();
  CollectStopped();
}

void AudioWorld::UpdateListener(double dt) {
  const glm::vec3 before = _Pose.Position;
  _Pose = AudioListenerPose{};
  if (AudioListener* listener = ActiveListener()) {
    _Pose.Position = listener->GetTransform().Position();
    _Pose.Rotation = listener->GetTransform().Rotation();
    _Pose.HasListener = true;
  }
  // Velocity needs a pose from the previous frame as well; without that test, a listener that has
  // just appeared would seem to have leapt from the origin. Moving 0.5 units in 0.02 s gives 25
  // units per second.
  const bool moved = _HadListenerPose && _Pose.HasListener && dt > 0;
  _ListenerVelocity = moved ? (_Pose.Position - before) / static_cast<float>(dt) : glm::vec3(0);
  _HadListenerPose = _Pose.HasListener;
  // Dropping below two listeners rearms the message, so a later surplus is reported again.
  if (_Listeners.size() < 2) {
    _ReportedListeners = false;
  } else if (!_ReportedListeners) {
    Log::Info("audio: {} audio listeners are enabled; only the first, on \"{}\", is heard from", _Listeners.size(),
              _Listeners.front()->GetSceneObject().Name);
    _ReportedListeners = true;
  }
}

// Reads the source's fields into a copy fit for mixing. Finite values are clamped quietly,
// non-finite ones get a fallback and one error per source; the source's own fields stay as they
// are.
AudioWorld::VoiceLook AudioWorld::LookOf(AudioSource& source, bool timeStopped) const {
  std::string bad;
  const auto usable = [&bad](float value, float lo, float hi, float fallback, const char* field) {
    if (std::isfinite(value)) return std::clamp(value, lo, hi);
    bad += fmt::format("{}{}", bad.empty() ? "" : ", ", field);
    return fallback;
  };
  constexpr float Far = std::numeric_limits<float>::max();
  VoiceLook look;
  look.Position = source.GetTransform().Position();
  // Mute only zeroes the volume, so a muted clip keeps moving through its time.
  look.Volume = source.Mute ? 0.0f : usable(source.Volume, 0, 1, 1, "Volume");
  look.Pitch = usable(source.Pitch, 0, AudioSourceLimits::MaxPitch, 1, "Pitch");
  look.SpatialBlend = usable(source.SpatialBlend, 0, 1, 0, "SpatialBlend");
  look.MinDistance = usable(source.MinDistance, AudioSourceLimits::MinDistance, Far, 1, "MinDistance");
  // The lower bound is the corrected minimum, and the fallback is raised to it too: with
  // MinDistance 600, a NaN here gives 600, not 500.
  look.MaxDistance = usable(source.MaxDistance, look.MinDistance, Far, std::max(500.0f, look.MinDistance), "MaxDistance");
  look.Rolloff = usable(source.Rolloff, 0, AudioSourceLimits::MaxRolloff, 1, "Rolloff");
  look.DopplerLevel = usable(source.DopplerLevel, 0, AudioSourceLimits::MaxDopplerLevel, 1, "DopplerLevel");
  look.Loop = source.Loop;
  // Pitch 0 counts as halted, so the voice is published as paused instead of running at no speed.
  look.Halted = timeStopped || look.Pitch <= 0 || source._State == AudioSource::PlayState::Paused;
  if (!bad.empty() && !(source._Reported & AudioSource::ReportedNonFinite)) {
    Log::Error("AudioSource on \"{}\": {} not a finite number; the default is used", source.GetSceneObject().Name, bad);
    source._Reported |= AudioSource::ReportedNonFinite;
  }
  return look;
}

void AudioWorld::AdvanceSource(AudioSource& source, double dt, bool timeStopped) {
  AudioPlayback& playback = source._Playback;
  // Most of a car's sources are silent most of the time: one only keeps track of where it is,
  // for its Doppler shift when it sounds, and its fields are read once it does.
  if (!playback.Clip && source._OneShots.empty()) {
    source._LastPosition = source.GetTransform().Position();
    source._HasLastPosition = true;
    // Nothing is left to resume, so the source does not stay paused.
    if (source._State == AudioSource::PlayState::Paused) source._State = AudioSource::PlayState::Stopped;
    return;
  }
  VoiceLook look = LookOf(source, timeStopped);
  ApplyDoppler(source, look, dt);
  // Must precede Step, which dereferences the playback's clip.
  if (playback.Clip && source.Clip.Get() != playback.Clip.Get()) source.StopClip();  // clip changed or unloaded
  if (playback.Clip && Step(playback, look, dt)) source.StopClip();

  // One-shots share the source's place and Doppler-shifted pitch, but never loop, and each scales
  // the volume by its own factor.
  VoiceLook shotLook = look;
  shotLook.Loop = false;
  auto& shots = source._OneShots;
  for (auto it = shots.begin(); it != shots.end();) {
    shotLook.Volume = look.Volume * it->VolumeScale;
    if (!it->Clip || Step(*it, shotLook, dt)) {
      it = shots.erase(it);
    } else {
      ++it;
    }
  }
  if (source._State == AudioSource::PlayState::Paused && !playback.Clip && shots.empty()) {
    source._State = AudioSource::PlayState::Stopped;
  }
}

// Records the position before any early return, so Doppler switched on later does not measure a
// jump from an old place.
void AudioWorld::ApplyDoppler(AudioSource& source, VoiceLook& look, double dt) {
  const bool moved = source._HasLastPosition && dt > 0;
  const glm::vec3 velocity = moved ? (look.Position - source._LastPosition) / static_cast<float>(dt) : glm::vec3(0);
  source._LastPosition = look.Position;
  source._HasLastPosition = true;
  if (look.DopplerLevel <= 0 || look.SpatialBlend <= 0 || look.Halted) return;
  const float shift = DopplerFactor(look.Position, velocity, _Pose.Position, _ListenerVelocity, look.DopplerLevel);
  // SpatialBlend fades the shift in: a pitch of 1, a factor of 1.1 and a blend of 0.5 give 1.05.
  look.Pitch = std::clamp(look.Pitch * (1 + look.SpatialBlend * (shift - 1)), 0.0f, AudioSourceLimits::MaxPitch);
}

void AudioWorld::LimitVoices() {
  if (static_cast<int>(_Voices.size()) <= _AudibleVoiceLimit) return;
  // Ranks indices rather than the voices, whose order stays as published.
  _ByLoudness.resize(_Voices.size());
  for (std::size_t i = 0; i < _ByLoudness.size(); ++i) _ByLoudness[i] = i;
  // A stable sort lets equally loud voices keep their published order, so the choice among them
  // does not flicker between frames.
  std::stable_sort(_ByLoudness.begin(), _ByLoudness.end(),
                   [this](std::size_t a, std::size_t b) { return _Voices[a].Gain > _Voices[b].Gain; });
  // With 40 voices and a limit of 32, the 8 quietest are marked Virtual. They stay in the list and
  // their time keeps moving.
  for (std::size_t rank = static_cast<std::size_t>(_AudibleVoiceLimit); rank < _ByLoudness.size(); ++rank) {
    _Voices[_ByLoudness[rank]].Virtual = true;
  }
}

// The lower bound of 1 also keeps the cast to an unsigned rank in LimitVoices valid.
void AudioWorld::SetAudibleVoiceLimit(int voices) { _AudibleVoiceLimit = std::clamp(voices, 1, 256); }

// Point sounds are fully spatial, do not loop and get no Doppler shift; the distance settings are
// the defaults of VoiceLook.
void AudioWorld::AdvancePointVoices(double dt, bool timeStopped) {
  VoiceLook look;
  look.SpatialBlend = 1;
  look.Halted = timeStopped;
  for (auto it = _PointVoices.begin(); it != _PointVoices.end();) {
    look.Position = it->Position;
    look.Volume = it->Playback.VolumeScale;
    if (!it->Playback.Clip || Step(it->Playback, look, dt)) {
      it = _PointVoices.erase(it);
    } else {
      ++it;
    }
  }
}

// Advances one playback, publishes its voice and returns true when it is over, leaving removal to
// the caller. The clip must be present.
bool AudioWorld::Step(AudioPlayback& playback, const VoiceLook& look, double dt) {
  AudioClip& clip = *playback.Clip;
  // Pitch scales the step: 0.02 s at pitch 1.5 moves 0.03 s through the clip. A halted playback
  // does not move, so it cannot end.
  const bool ended = !look.Halted && Advance(playback.Time, dt * look.Pitch, clip.Length(), look.Loop);
  // A playback that ends in its very first step is still published once, marked Ended; otherwise a
  // clip shorter than a frame would never show up. One that ends later just drops out of the list.
  if (!ended || playback.Started) {
    if (playback.VoiceId == 0) playback.VoiceId = _NextVoiceId++;
    AudioVoice& voice = _Voices.emplace_back();
    voice.Id = playback.VoiceId;
    voice.Clip = &clip;
    voice.Position = look.Position;
    const float attenuation = DistanceAttenuation(glm::distance(_Pose.Position, look.Position), look.MinDistance, look.MaxDistance, look.Rolloff);
    // SpatialBlend mixes between no attenuation and the full one: volume 0.8, master 1, blend 0.5
    // and attenuation 0.5 give 0.8 * 0.75 = 0.6.
    voice.Gain = std::clamp(look.Volume * _MasterVolume * (1 + look.SpatialBlend * (attenuation - 1)), 0.0f, 1.0f);
    voice.Pitch = look.Pitch;
    voice.SpatialBlend = look.SpatialBlend;
    voice.Time = static_cast<float>(playback.Time);
    voice.Loop = look.Loop;
    voice.Paused = look.Halted;
    voice.Started = playback.Started;
    voice.Seeked = playback.Seeked && !playback.Started;
    voice.Ended = ended;
  }
  if (ended) _ReachedEnd.push_back(playback.VoiceId);
  playback.Started = false;
  playback.Seeked = false;
  return ended;
}

// Finds the voices published last time that are missing now and notes whether each ran out or was
// cut off. This also covers removed sources, which simply publish nothing.
void AudioWorld::CollectStopped() {
  std::vector<AudioVoiceStop>& now = _Current;
  now.clear();
  for (const AudioVoice& voice : _Voices) now.push_back({voice.Id, voice.Ended});
  const auto byId = [](const AudioVoiceStop& a, const AudioVoiceStop& b) { return a.Id < b.Id; };
  // Both lists must be sorted by id for the binary searches below.
  std::sort(now.begin(), now.end(), byId);
  std::sort(_ReachedEnd.begin(), _ReachedEnd.end());
  _Stopped.clear();
  for (const AudioVoiceStop& before : _Published) {
    if (std::binary_search(now.begin(), now.end(), before, byId)) continue;
    // The end was reached either in the step that published the voice last time or in this one,
    // when it was no longer published.
    const bool ranOut = before.ReachedEnd || std::binary_search(_ReachedEnd.begin(), _ReachedEnd.end(), before.Id);
    _Stopped.push_back({before.Id, ranOut});
  }
  // Today's list becomes the next call's comparison, and the old storage is reused.
  std::swap(_Published, _Current);
}

void AudioWorld::PlayClipAtPoint(AudioClip* clip, const glm::vec3& position, float volume) {
  if (!clip) {
    Log::Error("audio: PlayClipAtPoint without a clip");
    return;
  }
  if (!IsFinite(position)) {
    Log::Error("audio: PlayClipAtPoint of \"{}\" refused: the position is not finite", clip->Name);
    return;
  }
  // At the limit the oldest point sound gives way, and CollectStopped then lists its voice as
  // stopped.
  if (static_cast<int>(_PointVoices.size()) >= MaxPointVoices) _PointVoices.erase(_PointVoices.begin());
  PointVoice& voice = _PointVoices.emplace_back();
  voice.Playback.Clip = clip;
  voice.Playback.VolumeScale = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  voice.Position = position;
}

void AudioWorld::SetMasterVolume(float volume) {
  if (!std::isfinite(volume)) {
    Log::Error("audio: master volume {} refused: not a number; it stays {}", volume, _MasterVolume);
    return;
  }
  _MasterVolume = std::clamp(volume, 0.0f, 1.0f);
}

// Removal keeps the order of the rest, so which listener counts stays predictable.
void AudioWorld::AddSource(AudioSource& source) { AddOnce(_Sources, source); }
void AudioWorld::RemoveSource(AudioSource& source) { std::erase(_Sources, &source); }
void AudioWorld::AddListener(AudioListener& listener) { AddOnce(_Listeners, listener); }
void AudioWorld::RemoveListener(AudioListener& listener) { std::erase(_Listeners, &listener); }

}  // namespace Engine
