// Fuzz target: one input timeline through the parser that `torvan run --input` uses.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Input/InputTimeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Engine::LogCapture quiet(true);
  Engine::InputTimeline timeline;
  std::string error;
  timeline.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
  return 0;
}
