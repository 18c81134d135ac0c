/*
 * Decodes an image file into packed RGB bytes, three per pixel, and works out from them a pixel's
 * colour, the spread of brightness and the share of pixels that differ from another image.
 */
#include "Png.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <stb_image.h>

namespace TorvanWindowedTest {

Image Image::Load(const std::filesystem::path& file) {
  Image image;
  int channels = 0;
  // The last argument forces three channels whatever the file holds; channels receives the file's
  // own count and is not used.
  stbi_uc* pixels = stbi_load(file.string().c_str(), &image.Width, &image.Height, &channels, 3);
  if (!pixels) return {};
  image.Rgb.assign(pixels, pixels + static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 3);
  stbi_image_free(pixels);
  return image;
}

glm::vec3 Image::At(int x, int y) const {
  x = std::clamp(x, 0, Width - 1);
  y = std::clamp(y, 0, Height - 1);
  // In an image 320 wide, (2, 1) gives (320 + 2) * 3 = 966.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
  return {Rgb[i], Rgb[i + 1], Rgb[i + 2]};
}

double Image::LuminanceDeviation() const {
  const std::size_t n = Rgb.size() / 3;
  if (n == 0) return 0;
  double sum = 0;
  double squares = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double y = 0.2126 * Rgb[i * 3] + 0.7152 * Rgb[i * 3 + 1] + 0.0722 * Rgb[i * 3 + 2];
    sum += y;
    squares += y * y;
  }
  const double mean = sum / static_cast<double>(n);
  // Rounding can push a flat image's variance just below 0, and the root would be NaN. Half black
  // and half white gives 127.5.
  return std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean));
}

double Image::ChangedShare(const Image& other, int tolerance) const {
  // Also keeps the loop inside other.Rgb and the division away from zero.
  if (other.Width != Width || other.Height != Height || Rgb.empty()) return 1;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < Rgb.size(); i += 3) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<int>(Rgb[i + c]) - static_cast<int>(other.Rgb[i + c])) > tolerance) {
        ++changed;
        // One differing channel is enough, and a pixel counts once.
        break;
      }
    }
  }
  return static_cast<double>(changed) / static_cast<double>(Rgb.size() / 3);
}

}  // namespace TorvanWindowedTest
