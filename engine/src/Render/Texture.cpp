/*
 * Fills a texture's RGBA pixels from an image file, a generator or the caller's own bytes. A
 * rebuild starts from one white pixel, then lets the file, or failing that the generator, replace
 * it. Pixels, width and height change together, so the buffer holds width × height × 4 bytes, and
 * the version rises after a change so that users of the pixels can tell.
 */
#include "Engine/Render/Texture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include <stb/stb_image.h>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "RenderChecks.h"

namespace Engine {

namespace fs = std::filesystem;
using Limits = TextureLimits;
using RenderChecks::Clamped;

namespace {

// Lets unique_ptr release the pixels through stb's own free function.
struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

void Texture::Reflect(FieldVisitor& v) {
  v.Visit("File", File);
  v.Visit("Generator", Generator);
  v.Visit("Size", Size);
  v.Visit("Softness", Softness);
  v.Visit("Seed", Seed);
  v.Visit("Repeat", Repeat);
}

void Texture::OnLoaded() {
  std::string issues;
  Size = Clamped(Size, Limits::MinGeneratedSize, Limits::MaxGeneratedSize, "Size", issues);
  Softness = Clamped(Softness, 0.0f, 1.0f, "Softness", issues);
  if (!issues.empty()) Log::Error("Texture \"{}\": {}", Name, issues);
  Rebuild();
}

void Texture::Rebuild() {
  // Done first, so every early return in Decode leaves a valid 1x1 white texture.
  SetWhitePixel();
  if (!File.empty()) {
    if (Generator != TextureGenerator::None) {
      Log::Error("Texture \"{}\": File and Generator are both set; File \"{}\" is used", Name, File);
    }
    Decode();
  } else if (Generator != TextureGenerator::None) {
    // Fields changed in code after loading are held to the same limits, quietly.
    const int size = std::clamp(Size, Limits::MinGeneratedSize, Limits::MaxGeneratedSize);
    // std::clamp would pass NaN through, so a non-finite softness becomes 0.
    const float softness = std::isfinite(Softness) ? std::clamp(Softness, 0.0f, 1.0f) : 0.0f;
    GenerateTexture(_Pixels, Generator, size, softness, static_cast<std::uint32_t>(Seed));
    _Width = _Height = size;
  }
  // Raised even when decoding fails, since the pixels may have just turned white.
  ++_Version;
}

void Texture::SetWhitePixel() {
  _Pixels.assign(4, 255);
  _Width = _Height = 1;
}

void Texture::Decode() {
  static constexpr std::string_view Extensions[] = {".png", ".jpg", ".jpeg", ".tga", ".bmp"};
  Runtime* runtime = Runtime::Current();
  fs::path path;
  std::string why = "has no content folder to be read from";
  // The path found is the canonical one, so a link inside content to a file outside is refused.
  if (!runtime || !runtime->Assets().FindMediaFile(File, Extensions, path, why)) {
    Log::Error("Texture \"{}\": File \"{}\" {}; the texture is plain white", Name, File, why);
    return;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size is read first, so a huge image is refused before it is decoded.
  if (!stbi_info(path.string().c_str(), &width, &height, &channels)) {
    Log::Error("Texture \"{}\": File \"{}\" cannot be decoded ({}); the texture is plain white", Name, File,
               stbi_failure_reason());
    return;
  }
  if (width < 1 || height < 1 || width > Limits::MaxFileSize || height > Limits::MaxFileSize) {
    Log::Error(
        "Texture \"{}\": File \"{}\" is {}x{} px, beyond the {} px a side a texture holds; the texture is plain white",
        Name, File, width, height, Limits::MaxFileSize);
    return;
  }
  // The final 4 asks stb for four channels whatever the file holds; `channels` reports the file's
  // own count, so the byte count below does not use it.
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load(path.string().c_str(), &width, &height, &channels, 4));
  if (!pixels) {
    Log::Error("Texture \"{}\": File \"{}\" cannot be decoded ({}); the texture is plain white", Name, File,
               stbi_failure_reason());
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  _Pixels.assign(pixels.get(), pixels.get() + bytes);
  _Width = width;
  _Height = height;
}

bool Texture::SetPixels(std::vector<std::uint8_t> rgba, int width, int height) {
  const bool sized = width >= 1 && height >= 1 && width <= Limits::MaxFileSize && height <= Limits::MaxFileSize;
  // The sides are widened before multiplying so the product is not computed in int. A 2x2 image
  // needs exactly 16 bytes.
  if (!sized || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    Log::Error(
        "Texture \"{}\": pixels refused: {} bytes for {}x{} px (each side 1..{}, 4 bytes a pixel); the "
        "texture is unchanged",
        Name, rgba.size(), width, height, Limits::MaxFileSize);
    // Returns before anything is changed, so the old pixels and version stand.
    return false;
  }
  _Pixels = std::move(rgba);
  _Width = width;
  _Height = height;
  ++_Version;
  return true;
}

glm::vec4 Texture::PixelAt(int x, int y) const {
  // Coordinates outside the image read the nearest edge pixel: x = 9 in a 4 px wide texture reads
  // column 3.
  x = std::clamp(x, 0, _Width - 1);
  y = std::clamp(y, 0, _Height - 1);
  // Rows are stored one after another: at width 4, pixel (1, 2) starts at byte (2 × 4 + 1) × 4 =
  // 36.
  const std::uint8_t* p = _Pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(_Width) + x) * 4;
  return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

}  // namespace Engine
