#pragma once
// Named axes and buttons. Backends (the SDL2 devices, a scripted timeline) write them at the
// start of each frame; game code reads them during the frame.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Runtime.h"

namespace Engine {

class Input;

/// Something that feeds inputs: polled once per frame, after the previous frame's values were
/// kept for edge detection.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(Input& input, const Time& time) = 0;
};

class Input final : public System {
 public:
  /// The value of a named axis, usually -1..1 (triggers 0..1); 0 for a name never set.
  float GetAxis(std::string_view name) const;
  /// True while the named button is held.
  bool GetButton(std::string_view name) const;
  /// True in the frame the button went down / came up.
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  /// Backends: a non-finite value is taken as 0 with one error line.
  void SetAxis(std::string_view name, float value);
  void SetButton(std::string_view name, bool down);

  /// Sources are polled in the order added; the caller keeps them alive until removed.
  void AddSource(InputSource& source);
  void RemoveSource(InputSource& source);

  void BeginFrame(const Time& time) override;

 private:
  struct Button {
    bool Down = false;
    bool WasDown = false;
  };
  std::map<std::string, float, std::less<>> _Axes;
  std::map<std::string, Button, std::less<>> _Buttons;
  std::vector<InputSource*> _Sources;
};

}  // namespace Engine
