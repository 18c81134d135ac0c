/*
 * Turns the voices an AudioWorld has published into interleaved stereo samples. Mix first runs
 * Follow, which matches the mixer's own voices to the world's by id and sets their target gains
 * and pitch; Render then glides each voice towards those targets and adds it to the buffer. A
 * mixer voice can outlive its entry in the world until it has faded out or played its last sample,
 * so a stop does not cut the waveform. Between starts, seeks and returns from silence, each voice
 * advances its own sample position rather than copying the world's clock.
 */
#include "Engine/Audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioWorld.h"

namespace Engine {

namespace {

/// Constant-power gains of a mono voice at `pan` (-1 left .. 1 right).
void PanGains(float pan, float gain, float& left, float& right) {
  // Maps -1..1 onto 0..pi/2, so the squares of both gains add up to gain squared. A centred voice
  // gets cos and sin of pi/4, about 0.707 of the gain on each side.
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * glm::quarter_pi<float>();
  left = gain * std::cos(angle);
  right = gain * std::sin(angle);
}

float Approach(float value, float target, float step) { return value + std::clamp(target - value, -step, step); }

/// Linear interpolation of channel `channel` of `clip` at `position` frames.
float Read(std::span<const float> samples, int channels, int channel, std::size_t frames, double position, bool loop) {
  const auto i = static_cast<std::size_t>(position);
  const float t = static_cast<float>(position - static_cast<double>(i));
  // Past the last frame a loop blends into frame 0, while a one-off holds its last frame, so the
  // index stays inside the clip.
  const std::size_t next = i + 1 < frames ? i + 1 : (loop ? 0 : i);
  const float a = samples[i * channels + channel];
  const float b = samples[next * channels + channel];
  return a + t * (b - a);
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : _SampleRate(std::clamp(sampleRate, 8000, 192000)) {}

void AudioMixer::Follow(const AudioWorld& world) {
  for (auto& [id, voice] : _Voices) voice.Seen = false;
  const AudioListenerPose& listener = world.Listener();
  for (const AudioVoice& v : world.Voices()) {
    AudioClip* clip = v.Clip.Get();
    if (!clip || clip->FrameCount() == 0) continue;
    const auto [it, fresh] = _Voices.try_emplace(v.Id);
    Voice& voice = it->second;
    voice.Clip = clip;
    voice.Seen = true;
    voice.Loop = v.Loop;
    voice.TargetPitch = v.Pitch;
    // Faded out while paused or virtual: its place is wherever the core's clock has got to.
    const bool dormant = !fresh && voice.Halted && voice.Left == 0 && voice.Right == 0;
    // Must come after dormant is worked out, since that test needs the value left by the previous
    // Follow.
    voice.Halted = v.Paused || v.Virtual;
    const double rate = clip->SampleRate();
    if (v.Started) {
      voice.Position = 0;
    } else if (v.Seeked || fresh || dormant) {
      // The clock can stand exactly at the clip's end, so the limit of one frame less keeps the
      // first read in range.
      voice.Position = std::clamp(static_cast<double>(v.Time) * rate, 0.0, static_cast<double>(clip->FrameCount() - 1));
    }
    const float gain = voice.Halted ? 0.0f : v.Gain;
    if (clip->Channels() == 2) {
      voice.TargetLeft = voice.TargetRight = gain;
    } else {
      // PanPosition lies one unit from the listener, or on it, so x in the listener's own axes
      // already fits the -1..1 that PanGains expects.
      const glm::vec3 toward = glm::inverse(listener.Rotation) * (PanPosition(listener, v.Position, v.SpatialBlend) - listener.Position);
      PanGains(toward.x, gain, voice.TargetLeft, voice.TargetRight);
    }
    if (fresh && v.Started) {  // a new sound starts at its level; only changes glide
      voice.Left = voice.TargetLeft;
      voice.Right = voice.TargetRight;
      voice.Pitch = voice.TargetPitch;
    }
  }
  for (const AudioVoiceStop& stop : world.Stopped()) {
    auto it = _Voices.find(stop.Id);
    // The world drops a voice as soon as its clock passes the end, when samples may still be
    // unplayed here. PlaysOut exempts that tail from the fade below.
    if (it != _Voices.end() && stop.ReachedEnd && !it->second.Loop) it->second.PlaysOut = true;
  }
  for (auto& [id, voice] : _Voices) {
    if (voice.Seen || voice.PlaysOut) continue;
    voice.TargetLeft = voice.TargetRight = 0;  // stopped mid-sample: fade out
    voice.Halted = true;
  }
}

bool AudioMixer::Render(Voice& voice, float* out, std::size_t frames) const {
  const AudioClip* clip = voice.Clip.Get();
  if (!clip || clip->FrameCount() == 0) return false;
  const auto samples = clip->Samples();
  const int channels = clip->Channels();
  const std::size_t length = clip->FrameCount();
  const double rateRatio = static_cast<double>(clip->SampleRate()) / _SampleRate;
  // A full swing from 0 to 1 takes RampSeconds. The pitch step is scaled by MaxPitch so that its
  // whole range takes equally long.
  const float gainStep = 1.0f / (RampSeconds * static_cast<float>(_SampleRate));
  const float pitchStep = AudioSourceLimits::MaxPitch * gainStep;
  for (std::size_t f = 0; f < frames; ++f) {
    voice.Left = Approach(voice.Left, voice.TargetLeft, gainStep);
    voice.Right = Approach(voice.Right, voice.TargetRight, gainStep);
    voice.Pitch = Approach(voice.Pitch, voice.TargetPitch, pitchStep);
    // A paused or virtual voice is still Seen and is kept for later; a stopped one is not, and the
    // false result makes Mix erase it.
    if (voice.Halted && voice.Left == 0 && voice.Right == 0) return voice.Seen;  // silent: the core keeps the clock
    const float left = Read(samples, channels, 0, length, voice.Position, voice.Loop);
    const float right = channels == 2 ? Read(samples, channels, 1, length, voice.Position, voice.Loop) : left;
    out[2 * f] += voice.Left * left;
    out[2 * f + 1] += voice.Right * right;
    voice.Position += voice.Pitch * rateRatio;
    if (voice.Position >= static_cast<double>(length)) {
      if (!voice.Loop) return false;
      // A remainder, not one subtraction, because a fast step over a very short clip can pass its
      // end more than once.
      voice.Position = std::fmod(voice.Position, static_cast<double>(length));
    }
  }
  return true;
}

void AudioMixer::Mix(const AudioWorld& world, std::size_t frames, std::vector<float>& out) {
  Follow(world);
  const std::size_t first = out.size();
  out.resize(first + 2 * frames, 0.0f);
  for (auto it = _Voices.begin(); it != _Voices.end();) {
    const bool goesOn = Render(it->second, out.data() + first, frames);
    it = goesOn ? std::next(it) : _Voices.erase(it);
  }
  // Voices are summed unlimited and clipped once here, so the result does not depend on the order
  // they were added in.
  for (std::size_t i = first; i < out.size(); ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace Engine
