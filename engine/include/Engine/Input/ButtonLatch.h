#pragma once
// Level state of a set of buttons fed by press and release events that arrive between polls.
// A press and release inside one frame still reads as held for one poll, so a quick tap is
// never lost to the frame rate. Backends keep one per device.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class ButtonLatch {
 public:
  /// `count` buttons, all released; indices at or past `count` are ignored everywhere.
  explicit ButtonLatch(std::size_t count = 0) : _State(count, 0) {}

  void Press(std::size_t index);
  /// Releases at once, unless the press has not been polled yet: then after the next Commit.
  void Release(std::size_t index);
  /// Releases every button now (focus lost, device gone).
  void ReleaseAll();
  /// The state a poll reports; false for out-of-range indices.
  bool Held(std::size_t index) const { return index < _State.size() && (_State[index] & HeldBit); }
  /// Call after each poll: marks presses as seen and applies the deferred releases.
  void Commit();
  std::size_t Size() const { return _State.size(); }

 private:
  static constexpr std::uint8_t HeldBit = 1, UnseenBit = 2, ReleaseBit = 4;
  std::vector<std::uint8_t> _State;
};

}  // namespace Engine
