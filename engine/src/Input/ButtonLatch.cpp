/*
 * Keeps a press visible until the next Commit even if its release arrives first: Release then only
 * marks the press, and Commit clears it. A press already committed is dropped at once.
 */
#include "Engine/Input/ButtonLatch.h"

namespace Engine {

void ButtonLatch::Press(std::size_t index) {
  if (index < _State.size()) _State[index] = HeldBit | UnseenBit;
}

void ButtonLatch::Release(std::size_t index) {
  if (index >= _State.size()) return;
  std::uint8_t& s = _State[index];
  s = (s & UnseenBit) ? static_cast<std::uint8_t>(s | ReleaseBit) : std::uint8_t{0};
}

void ButtonLatch::ReleaseAll() {
  for (std::uint8_t& s : _State) s = 0;
}

void ButtonLatch::Commit() {
  for (std::uint8_t& s : _State) s = (s & ReleaseBit) ? std::uint8_t{0} : static_cast<std::uint8_t>(s & HeldBit);
}

}  // namespace Engine
