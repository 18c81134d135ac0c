#pragma once
// The random source of generated clips.

#include <cstdint>

namespace Engine::AudioSynth {

/// Small, fast and the same everywhere, so a generated clip is identical on every machine.
class NoiseSource {
 public:
  double Next() {
    _State ^= _State << 13;
    _State ^= _State >> 7;
    _State ^= _State << 17;
    return static_cast<double>(_State >> 11) * (2.0 / 9007199254740992.0) - 1.0;  // -1..1
  }

 private:
  std::uint64_t _State = 0x9E3779B97F4A7C15ull;
};

}  // namespace Engine::AudioSynth
