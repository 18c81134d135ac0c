#pragma once
// Records a session's input as a timeline that replays it: every change of a named input, key,
// mouse control or finger, and every frame's real duration.

#include <map>
#include <string>
#include <vector>

#include "Engine/Input/InputTimeline.h"

namespace Engine {

/// Add it as an input source; it feeds nothing and notes the frame's input once it is complete.
class InputRecorder final : public InputSource {
 public:
  void Poll(Input& /*input*/, const Time& /*time*/) override {}
  void AfterPoll(const Input& input, const Time& time) override;

  /// The timeline file: the `header` fields (written as strings), "frames", then "events".
  std::string ToJson(const std::map<std::string, std::string>& header) const;
  std::size_t FrameCount() const { return _Frames.size(); }

 private:
  void Note(std::vector<std::pair<std::string, float>>& changes, const std::string& name, float value);

  std::map<std::string, float> _Last;
  std::vector<InputTimeline::Event> _Events;
  std::vector<float> _Frames;
};

}  // namespace Engine
