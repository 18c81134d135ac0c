#pragma once
// Sound output through OpenAL Soft. The engine core decides what plays, how loud and where;
// this only makes it heard.

#include <memory>

#include "Engine/Runtime.h"

namespace EngineBackends {

/// Mirrors the audio world of the live runtime (Engine::Runtime::Current()) to OpenAL each
/// frame: one OpenAL source per voice (made when the voice starts, deleted when it stops, or
/// left to play out what it buffered when it ran to its end), one buffer per clip uploaded on
/// first use, gain, pitch, looping and pan position updated every frame, and the listener's
/// pose. Distance attenuation is already in each voice's gain and the Doppler shift in its pitch,
/// so OpenAL's own distance model and Doppler shift are off and positions only pan. A virtual
/// voice plays on at gain 0. Stereo clips play unpanned.
///
/// Add it to the runtime (AddSystem) only when Open() succeeded: its Present must run after the
/// audio world's, which AddSystem's order gives. Remove it from the runtime before destroying
/// it while the runtime keeps running. Nothing here throws; an OpenAL error is one error line
/// per kind of error, and the game plays on.
class OpenAlAudio final : public Engine::System {
 public:
  OpenAlAudio();
  ~OpenAlAudio() override;  ///< closes the device
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  /// Opens the default output device. Without one: the information line "audio: no sound
  /// device, running silent" and false; the game then runs silent. Open already: true.
  bool Open();
  /// Stops every sound and releases the device; closed already: nothing.
  void Close();
  bool IsOpen() const;

  /// Mirrors the live runtime's voices and listener; closed or without a runtime: nothing.
  void Present() override;

  /// OpenAL sources alive (playing, paused or playing out), for the developer overlay.
  int SourceCount() const;

 private:
  struct State;
  std::unique_ptr<State> _State;
};

}  // namespace EngineBackends
