/*
 * Copies the window's back buffer into memory, turns it the right way up and saves it as an RGB
 * PNG. WriteScreenshot does the GL part and passes tightly packed rows to WritePng, which makes no
 * GL calls. The call needs a current GL context and belongs before the buffer swap, after which
 * the back buffer's content is undefined.
 */
#include "EngineBackends/Screenshot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "Engine/Core/Log.h"

namespace EngineBackends {

bool WritePng(const std::filesystem::path& file, glm::ivec2 size, std::span<const std::uint8_t> rgb) {
  // Negative sides are clamped before the cast, which would otherwise turn -1 into a huge size. A
  // 4x2 image needs 4 * 2 * 3 = 24 bytes.
  const auto expected = static_cast<std::size_t>(std::max(size.x, 0)) * static_cast<std::size_t>(std::max(size.y, 0)) * 3;
  if (size.x <= 0 || size.y <= 0 || rgb.size() != expected) {
    Engine::Log::Error("{}: screenshot of {}x{} px does not match its {} bytes", file.string(), size.x, size.y, rgb.size());
    return false;
  }
  std::error_code ec;
  // A failure here goes unreported by itself; it surfaces when the write below fails.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (stbi_write_png(file.string().c_str(), size.x, size.y, 3, rgb.data(), size.x * 3) == 0) {
    Engine::Log::Error("{}: cannot write the screenshot", file.string());
    return false;
  }
  return true;
}

bool WriteScreenshot(const std::filesystem::path& file, glm::ivec2 size) {
  if (size.x <= 0 || size.y <= 0) {
    Engine::Log::Error("{}: no screenshot: the window has no drawable area", file.string());
    return false;
  }
  const std::size_t row = static_cast<std::size_t>(size.x) * 3;
  std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(size.y));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // The default alignment of 4 would pad a 3 px row from 9 bytes to 12 and overrun `pixels`.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL reads bottom row first; PNG wants the top row first.
  std::vector<std::uint8_t> line(row);
  // With an odd height the middle row is already in place, so half the height is enough.
  for (int y = 0; y < size.y / 2; ++y) {
    std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = pixels.data() + static_cast<std::size_t>(size.y - 1 - y) * row;
    std::memcpy(line.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, line.data(), row);
  }
  return WritePng(file, size, pixels);
}

}  // namespace EngineBackends
