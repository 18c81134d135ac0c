#pragma once
// Decoded screenshots and the measures the windowed tests judge them by.

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/vec3.hpp>

namespace TorvanWindowedTest {

struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;  ///< top row first

  /// Empty (Width 0) when the file cannot be decoded.
  static Image Load(const std::filesystem::path& file);
  /// 0..255 per channel; (x, y) from the top left, clamped into the image.
  glm::vec3 At(int x, int y) const;
  /// Standard deviation of the luminance over all pixels, 0..255: near 0 for a blank image.
  double LuminanceDeviation() const;
  /// Share of pixels (0..1) whose channels differ from `other`'s by more than `tolerance`.
  double ChangedShare(const Image& other, int tolerance) const;
};

}  // namespace TorvanWindowedTest
