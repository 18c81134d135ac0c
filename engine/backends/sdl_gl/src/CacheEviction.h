#pragma once
// What the GL caches share: letting go of what no frame has drawn for a while.

#include <cstdint>

namespace EngineBackends {

/// Ends a frame of a cache whose entries note the LastFrame they were used in: the frame count
/// moves on, and entries unused for more than `framesUnused` frames are freed and dropped.
template <class Map, class Free>
void EvictUnused(Map& entries, std::uint64_t& frame, std::uint32_t framesUnused, Free free) {
  ++frame;
  for (auto it = entries.begin(); it != entries.end();) {
    if (frame - it->second.LastFrame <= framesUnused) {
      ++it;
      continue;
    }
    free(it->second);
    it = entries.erase(it);
  }
}

}  // namespace EngineBackends
