/*
 * Keeps OpenAL sources in step with the audio world's voices. Present does one frame's work: it
 * places the listener, ends voices reported as stopped, updates or starts the listed ones, drops
 * those no longer listed, then frees finished sources and unused buffers. A source lives in Voices
 * under its voice id until it is deleted or moved to Draining to play out; sources of the same
 * clip share one entry in Buffers. The OpenAL calls need the context that Open makes current, so
 * Close releases everything before destroying it.
 */
#include "EngineBackends/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <unordered_map>
#include <vector>

#include "Engine/Audio/AudioWorld.h"
#include "Engine/Core/Log.h"

namespace EngineBackends {

namespace {

/// The engine's frame is x right, y up, z forward; OpenAL looks down -z.
void ToAl(const glm::vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

std::vector<std::int16_t> ToPcm16(std::span<const float> samples) {
  std::vector<std::int16_t> pcm(samples.size());
  std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
    // Clamping comes first because 1.5 would scale to about 49151, beyond 16 bits. -1 becomes
    // -32767, and 0.5 becomes 16384, as lround rounds halves away from zero.
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
  return pcm;
}

/// Probing for a device makes ALSA and OpenAL Soft print their own lines to stderr; a machine
/// without sound should get our one line instead. Setting ALSOFT_LOGLEVEL (asking OpenAL Soft
/// for detail) leaves stderr alone.
class QuietStderr {
 public:
  // Redirects the descriptor of the whole process, so lines from other threads are lost as well
  // while this object lives; keep its scope short.
  QuietStderr() {
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    _Saved = ::dup(STDERR_FILENO);
    if (_Saved >= 0) ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  ~QuietStderr() {
    if (_Saved < 0) return;
    ::dup2(_Saved, STDERR_FILENO);
    ::close(_Saved);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  // -1 means stderr was not redirected, and the destructor then has nothing to restore.
  int _Saved = -1;
};

}  // namespace

struct OpenAlAudio::State {
  struct Voice {
    ALuint Source = 0;
    // Lets PurgeBuffers see that a source still uses the clip's buffer after the clip itself is
    // gone.
    std::uint64_t ClipId = 0;
    // Value of Frame at the last Start or Update; EndUnlisted deletes the source once this falls
    // behind.
    std::uint64_t SeenFrame = 0;
    // The pause state last passed to OpenAL, so Update acts only on a change.
    bool Paused = false;
  };
  struct Buffer {
    Engine::Handle<Engine::AudioClip> Clip;  // reads absent once the clip is unloaded
    ALuint Name = 0;                         // 0: the clip is silent or could not be uploaded
  };

  ALCdevice* Device = nullptr;
  ALCcontext* Context = nullptr;
  std::unordered_map<std::uint64_t, Voice> Voices;  // by voice id
  std::vector<Voice> Draining;                      // ran to their end; deleted once OpenAL is done
  std::unordered_map<std::uint64_t, Buffer> Buffers;  // by clip instance id
  // Closing the device does not clear this, so an error kind stays reported after reopening.
  std::vector<ALenum> ReportedErrors;
  std::uint64_t Frame = 0;
  bool ReportedNoSources = false;

  void Check(const char* what);
  ALuint BufferFor(Engine::AudioClip& clip);
  void Start(const Engine::AudioVoice& voice, const Engine::AudioListenerPose& listener);
  void Update(Voice& mirror, const Engine::AudioVoice& voice, const Engine::AudioListenerPose& listener);
  void Place(ALuint source, const Engine::AudioVoice& voice, const Engine::AudioListenerPose& listener);
  void EndStopped(std::span<const Engine::AudioVoiceStop> stopped);
  void EndUnlisted();
  void Drain();
  void PurgeBuffers();
  void DeleteSource(ALuint source);
  void ReleaseAll();
};

void OpenAlAudio::State::Check(const char* what) {
  // alGetError also clears the error, which may come from any call since the last read; the text
  // passed in names the stage rather than the exact call.
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR || std::find(ReportedErrors.begin(), ReportedErrors.end(), error) != ReportedErrors.end()) return;
  ReportedErrors.push_back(error);
  const ALchar* name = alGetString(error);
  Engine::Log::Error("audio: OpenAL error \"{}\" while {}; later errors of this kind are not reported",
                     name ? name : "unknown", what);
}

ALuint OpenAlAudio::State::BufferFor(Engine::AudioClip& clip) {
  if (auto it = Buffers.find(clip.InstanceId()); it != Buffers.end()) return it->second.Name;
  // The entry is made before the upload, so a silent or failed clip is remembered with name 0 and
  // is neither converted nor logged again each frame.
  Buffer& entry = Buffers[clip.InstanceId()];
  entry.Clip = &clip;
  if (clip.Samples().empty()) return 0;
  const std::vector<std::int16_t> pcm = ToPcm16(clip.Samples());
  // Drops any earlier error, so that the check after the upload speaks for this clip alone.
  alGetError();
  alGenBuffers(1, &entry.Name);
  alBufferData(entry.Name, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.SampleRate());
  if (alGetError() != AL_NO_ERROR) {
    Engine::Log::Error("audio: clip \"{}\" could not be handed to OpenAL; it is not heard", clip.Name);
    if (entry.Name) alDeleteBuffers(1, &entry.Name);
    entry.Name = 0;
  }
  return entry.Name;
}

void OpenAlAudio::State::Place(ALuint source, const Engine::AudioVoice& voice, const Engine::AudioListenerPose& listener) {
  ALfloat position[3];
  ToAl(Engine::PanPosition(listener, voice.Position, voice.SpatialBlend), position);
  alSourcefv(source, AL_POSITION, position);
  // OpenAL Soft ramps gain and pitch changes itself, so a virtual voice fades rather than clicks.
  alSourcef(source, AL_GAIN, voice.Virtual ? 0.0f : voice.Gain);
  if (voice.Pitch > 0) alSourcef(source, AL_PITCH, voice.Pitch);  // 0 only ever comes paused
  alSourcei(source, AL_LOOPING, voice.Loop ? AL_TRUE : AL_FALSE);
}

// Without a clip, a buffer or a free source this returns with nothing recorded, so Present calls
// it again next frame for as long as the voice is listed.
void OpenAlAudio::State::Start(const Engine::AudioVoice& voice, const Engine::AudioListenerPose& listener) {
  Engine::AudioClip* clip = voice.Clip.Get();
  const ALuint buffer = clip ? BufferFor(*clip) : 0;
  if (!buffer) return;
  Voice mirror;
  mirror.ClipId = clip->InstanceId();
  mirror.SeenFrame = Frame;
  alGetError();
  alGenSources(1, &mirror.Source);
  if (alGetError() != AL_NO_ERROR) {
    if (!ReportedNoSources) Engine::Log::Error("audio: OpenAL has no more sources; some sounds are not heard");
    ReportedNoSources = true;
    return;
  }
  alSourcei(mirror.Source, AL_BUFFER, static_cast<ALint>(buffer));
  Place(mirror.Source, voice, listener);
  // A voice met after its first frame (the device opened late) joins where the core is.
  if (!voice.Started && voice.Time > 0) alSourcef(mirror.Source, AL_SEC_OFFSET, voice.Time);
  mirror.Paused = voice.Paused;
  if (!voice.Paused) alSourcePlay(mirror.Source);
  // A voice that is already over when first met goes straight to Draining, where its source plays
  // out without further updates.
  if (voice.Ended) {
    Draining.push_back(mirror);
  } else {
    Voices.emplace(voice.Id, mirror);
  }
}

void OpenAlAudio::State::Update(Voice& mirror, const Engine::AudioVoice& voice, const Engine::AudioListenerPose& listener) {
  mirror.SeenFrame = Frame;
  Place(mirror.Source, voice, listener);
  // Setting an offset does not restart a stopped source, so one that had finished must be played
  // again to be heard from the new time.
  if (voice.Seeked) {
    alSourcef(mirror.Source, AL_SEC_OFFSET, voice.Time);
    ALint state = AL_STOPPED;
    alGetSourcei(mirror.Source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED && !voice.Paused) alSourcePlay(mirror.Source);  // it had played out ahead of the core
  }
  // Only a change may reach OpenAL: alSourcePlay resumes a paused source but restarts a playing
  // one from its beginning.
  if (voice.Paused != mirror.Paused) {
    if (voice.Paused) {
      alSourcePause(mirror.Source);
    } else {
      alSourcePlay(mirror.Source);
    }
    mirror.Paused = voice.Paused;
  }
}

void OpenAlAudio::State::EndStopped(std::span<const Engine::AudioVoiceStop> stopped) {
  for (const Engine::AudioVoiceStop& stop : stopped) {
    auto it = Voices.find(stop.Id);
    if (it == Voices.end()) continue;
    if (stop.ReachedEnd) {
      // A looping source would never stop by itself, and Drain would keep it for good.
      alSourcei(it->second.Source, AL_LOOPING, AL_FALSE);
      Draining.push_back(it->second);
    } else {
      DeleteSource(it->second.Source);
    }
    Voices.erase(it);
  }
}

// Catches voices that vanished without a stop notice. It must run after the voice loop: in frame 8
// a voice still marked 7 was not listed and loses its source.
void OpenAlAudio::State::EndUnlisted() {
  for (auto it = Voices.begin(); it != Voices.end();) {
    if (it->second.SeenFrame == Frame) {
      ++it;
    } else {
      DeleteSource(it->second.Source);
      it = Voices.erase(it);
    }
  }
}

// Whatever is not playing goes, a paused source included. The state starts as AL_STOPPED so that a
// failed query also lets the source go.
void OpenAlAudio::State::Drain() {
  std::erase_if(Draining, [this](const Voice& voice) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return false;
    DeleteSource(voice.Source);
    return true;
  });
}

// A buffer is deleted only once its clip is unloaded and no source uses it, as OpenAL refuses to
// delete a buffer still attached to a source. Running after Drain lets a source that finished this
// frame release its buffer at once.
void OpenAlAudio::State::PurgeBuffers() {
  const auto inUse = [this](std::uint64_t clipId) {
    const auto uses = [clipId](const Voice& v) { return v.ClipId == clipId; };
    return std::any_of(Draining.begin(), Draining.end(), uses) ||
           std::any_of(Voices.begin(), Voices.end(), [&](const auto& entry) { return uses(entry.second); });
  };
  for (auto it = Buffers.begin(); it != Buffers.end();) {
    if (it->second.Clip || inUse(it->first)) {
      ++it;
      continue;
    }
    if (it->second.Name) alDeleteBuffers(1, &it->second.Name);
    it = Buffers.erase(it);
  }
}

void OpenAlAudio::State::DeleteSource(ALuint source) {
  alSourceStop(source);
  // Detaching the buffer ends this source's hold on it, so the buffer can be deleted afterwards.
  alSourcei(source, AL_BUFFER, 0);
  alDeleteSources(1, &source);
}

void OpenAlAudio::State::ReleaseAll() {
  // Sources go before buffers, because attached buffers cannot be deleted.
  for (auto& [id, voice] : Voices) DeleteSource(voice.Source);
  for (const Voice& voice : Draining) DeleteSource(voice.Source);
  for (auto& [id, buffer] : Buffers) {
    if (buffer.Name) alDeleteBuffers(1, &buffer.Name);
  }
  Voices.clear();
  Draining.clear();
  Buffers.clear();
}

OpenAlAudio::OpenAlAudio() : _State(std::make_unique<State>()) {}

OpenAlAudio::~OpenAlAudio() { Close(); }

bool OpenAlAudio::Open() {
  State& s = *_State;
  if (s.Context) return true;
  {
    // The block restores stderr before anything below is logged.
    QuietStderr quiet;
    s.Device = alcOpenDevice(nullptr);
  }
  if (s.Device) {
    s.Context = alcCreateContext(s.Device, nullptr);
    // Either step failing undoes both, so Device and Context are set together or both null; Close
    // and IsOpen rely on this by testing Context alone, and a later Open can try again.
    if (!s.Context || !alcMakeContextCurrent(s.Context)) {
      if (s.Context) alcDestroyContext(s.Context);
      s.Context = nullptr;
      alcCloseDevice(s.Device);
      s.Device = nullptr;
    }
  }
  if (!s.Device) {
    Engine::Log::Info("audio: no sound device, running silent");
    return false;
  }
  alDistanceModel(AL_NONE);  // the core's gains already hold the distance
  alDopplerFactor(0);
  alGetError();
  const ALCchar* name = alcGetString(s.Device, ALC_DEVICE_SPECIFIER);
  Engine::Log::Info("audio: playing through \"{}\"", name ? name : "the default device");
  return true;
}

void OpenAlAudio::Close() {
  State& s = *_State;
  if (!s.Context) return;
  s.ReleaseAll();
  // The context is released first because a current context must not be destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(s.Context);
  alcCloseDevice(s.Device);
  s.Context = nullptr;
  s.Device = nullptr;
}

bool OpenAlAudio::IsOpen() const { return _State->Context != nullptr; }

int OpenAlAudio::SourceCount() const { return static_cast<int>(_State->Voices.size() + _State->Draining.size()); }

void OpenAlAudio::Present() {
  State& s = *_State;
  Engine::Runtime* runtime = Engine::Runtime::Current();
  if (!s.Context || !runtime) return;
  const Engine::AudioWorld& world = runtime->Audio();
  const Engine::AudioListenerPose& listener = world.Listener();
  // Raised before any voice is handled, since Start and Update stamp voices with it and
  // EndUnlisted compares against it.
  ++s.Frame;

  ALfloat position[3];
  // OpenAL takes the forward vector in the first three floats and the up vector in the last three.
  ALfloat orientation[6];
  ToAl(listener.Position, position);
  ToAl(listener.Rotation * glm::vec3(0, 0, 1), orientation);
  ToAl(listener.Rotation * glm::vec3(0, 1, 0), orientation + 3);
  alListenerfv(AL_POSITION, position);
  alListenerfv(AL_ORIENTATION, orientation);
  s.Check("placing the listener");

  s.EndStopped(world.Stopped());  // first, so their sources are free for new voices
  for (const Engine::AudioVoice& voice : world.Voices()) {
    if (auto it = s.Voices.find(voice.Id); it != s.Voices.end()) {
      s.Update(it->second, voice, listener);
    } else {
      s.Start(voice, listener);
    }
  }
  s.EndUnlisted();
  s.Drain();
  s.PurgeBuffers();
  s.Check("mirroring the voices");
}

}  // namespace EngineBackends
