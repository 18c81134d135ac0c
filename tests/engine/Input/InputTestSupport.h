#pragma once
// A hand-driven input source, so tests set raw device state frame by frame without a backend.

#include <functional>

#include "Engine/Input/Input.h"

namespace TorvanTest {

class ScriptedSource final : public Engine::InputSource {
 public:
  std::function<void(Engine::Input&)> Step;  ///< runs inside the next frame's poll, then clears
  void Poll(Engine::Input& input, const Engine::Time&) override {
    if (Step) Step(input);
    Step = nullptr;
  }
};

/// One frame of `input` with `step` as what the devices report.
inline void Frame(Engine::Input& input, ScriptedSource& source, std::function<void(Engine::Input&)> step = {}) {
  source.Step = std::move(step);
  input.BeginFrame(Engine::Time{});
}

}  // namespace TorvanTest
