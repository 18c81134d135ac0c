#pragma once
// What a sound backend mirrors each frame: the voices sounding, the ones that stopped, and the
// listener's pose. The audio world fills these in its presentation; backends only read them.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Scene/Handle.h"

namespace Engine {

/// Where sounds are heard from this frame.
struct AudioListenerPose {
  glm::vec3 Position{0};            ///< m, world
  glm::quat Rotation{1, 0, 0, 0};   ///< faces +z, +y up
  bool HasListener = false;         ///< false: no enabled listener, heard from the world origin
};

/// One sounding clip: a source's clip, one of its one-shots, or a one-shot at a point.
struct AudioVoice {
  std::uint64_t Id = 0;        ///< stable while it sounds, never reused; a restart gets a new one
  Handle<AudioClip> Clip;      ///< present for every published voice
  glm::vec3 Position{0};       ///< m, world
  float Gain = 0;              ///< 0..1, final: volume, mute, master volume and distance applied
  float Pitch = 1;             ///< playback rate 0..3, the Doppler shift included
  float SpatialBlend = 0;      ///< 0 plain 2D .. 1 fully 3D, for panning (Gain has the distance)
  float Time = 0;              ///< s, the core's position in the clip
  bool Loop = false;
  /// The position holds (source paused, pitch 0 or game time stopped); the backend pauses it.
  bool Paused = false;
  bool Started = false;  ///< first frame of this voice: the backend starts it from Time 0
  bool Seeked = false;   ///< Time was set by the game: the backend moves its position there
  /// It reached its end in its first frame (a clip shorter than the frame): the backend plays
  /// it out once; it is listed as stopped next frame.
  bool Ended = false;
  /// Over the audio world's voice limit and among the quietest: its clock runs on but it is not
  /// heard; a backend fades it out and, when it is audible again, fades it in at Time.
  bool Virtual = false;
};

/// The clock of one voice, kept by its owner (a source for its clip and one-shots, the audio
/// world for one-shots at a point) and advanced by the audio world.
struct AudioPlayback {
  Handle<AudioClip> Clip;     ///< absent: nothing plays
  double Time = 0;            ///< s into the clip
  std::uint64_t VoiceId = 0;  ///< 0 until first published
  float VolumeScale = 1;      ///< 0..1, on top of the owner's volume
  bool Started = true;        ///< not yet published
  bool Seeked = false;        ///< Time set by the game since the last presentation
};

/// A voice published last frame that is gone now.
struct AudioVoiceStop {
  std::uint64_t Id = 0;
  /// It ran to the end of its clip (a backend may let what it has buffered play out); false
  /// when it was stopped, paused-and-stopped, restarted, disabled or its clip changed.
  bool ReachedEnd = false;
};

/// Gain factor of a 3D voice at `distance` m: 1 up to `minDistance`, then minDistance ÷
/// (minDistance + rolloff × (distance − minDistance)), held at its value at `maxDistance`
/// beyond; rolloff 1 is minDistance ÷ distance. Non-finite or negative distances count as 0,
/// a non-finite or negative rolloff as 0.
float DistanceAttenuation(float distance, float minDistance, float maxDistance, float rolloff = 1);

/// The speed of sound, m/s, that Doppler shifts are worked out with.
inline constexpr float SpeedOfSound = 343;

/// Playback-rate factor of a voice at `sourcePosition` moving at `sourceVelocity` (m/s) heard by
/// a listener at `listenerPosition` moving at `listenerVelocity`: above 1 while they close in,
/// below 1 while they part, 1 when `dopplerLevel` is 0. Each speed along the line between them
/// is scaled by `dopplerLevel` and held within half the speed of sound, and the factor within
/// 0.5..2, so a teleport or a runaway body cannot make a squeal. Non-finite input gives 1.
float DopplerFactor(const glm::vec3& sourcePosition, const glm::vec3& sourceVelocity, const glm::vec3& listenerPosition,
                    const glm::vec3& listenerVelocity, float dopplerLevel);

/// Where a backend that pans by direction alone (distance already in the gain) puts a voice:
/// one metre from the listener, turned from straight ahead (`spatialBlend` 0) to the voice's
/// true direction (1). A voice on the listener's own position (within 0.1 mm) is put there.
glm::vec3 PanPosition(const AudioListenerPose& listener, const glm::vec3& voicePosition, float spatialBlend);

}  // namespace Engine
