#pragma once
// PNG screenshots of what was drawn.

#include <cstdint>
#include <filesystem>
#include <span>

#include <glm/vec2.hpp>

namespace EngineBackends {

/// Writes `rgb` (8-bit RGB rows, top row first, width·height·3 bytes) as a PNG, creating the
/// folder. False with one error line naming the file when the size and data disagree or the
/// file cannot be written.
bool WritePng(const std::filesystem::path& file, glm::ivec2 size, std::span<const std::uint8_t> rgb);

/// Reads back the frame just drawn into the default framebuffer's back buffer (call before
/// swapping) and writes it as a PNG. False with one error line when it cannot be written.
bool WriteScreenshot(const std::filesystem::path& file, glm::ivec2 size);

}  // namespace EngineBackends
