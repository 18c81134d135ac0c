#pragma once
// Images for particles, trails and surfaces: decoded from a file in the content folder or
// generated from a few fields, and kept with their pixels in the core so headless runs can read
// them; the windowed backend uploads a texture once and again only when its Version moves.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "Engine/Data/Asset.h"

namespace Engine {

/// The picture a texture without a File is made of. Every generated texture is white, with its
/// shape in the alpha channel (smoke also in its shading), so a material's colour tints it.
enum class TextureGenerator { None, SoftParticle, SmokePuff, TyreMark };

template <>
struct EnumTraits<TextureGenerator> {
  static constexpr EnumMember Members[] = {{"None", 0}, {"SoftParticle", 1}, {"SmokePuff", 2}, {"TyreMark", 3}};
};

struct TextureLimits {
  static constexpr int MinGeneratedSize = 4;     ///< px
  static constexpr int MaxGeneratedSize = 1024;  ///< px; keeps a typo from allocating gigabytes
  static constexpr int MaxFileSize = 4096;       ///< px per side; larger files are refused
};

/// "Texture": RGBA pixels, 8 bits per channel, RGB sRGB-encoded like Material::Color and alpha
/// linear coverage. Row 0 is the top of the image; texture coordinate v runs downwards from it.
///
/// Loaded from data, a texture either names an image File (decoded once on load) or picks a
/// Generator; with neither, or when anything goes wrong, it is one opaque white pixel, so what
/// uses it still draws. Bad fields never throw: a field out of range is clamped, and a file that
/// is missing, not a .png/.jpg/.jpeg/.tga/.bmp, outside the content root, undecodable or larger
/// than MaxFileSize leaves the white pixel; each case is one error line naming the asset.
class Texture final : public Asset {
 public:
  /// Path of an image below the content root ("textures/files/sparks.png"); empty: the texture
  /// is generated. Set together with Generator, the file wins (error line).
  std::string File;
  TextureGenerator Generator = TextureGenerator::None;  ///< picture of a texture without File
  int Size = 64;                                        ///< px, edge of a generated square texture, 4..1024
  /// 0..1: the share of a particle's or puff's radius, or of a tyre mark's half width, that
  /// fades out; 0 gives a hard edge.
  float Softness = 0.5f;
  int Seed = 1;  ///< varies the noise of SmokePuff and TyreMark; the same seed, the same picture
  /// Coordinates beyond 0..1 tile the picture (trail strips); otherwise the edge pixels stretch.
  bool Repeat = false;

  void Reflect(FieldVisitor& visitor) override;
  /// Checks the fields (one error line naming the asset) and builds the pixels.
  void OnLoaded() override;
  /// Rebuilds the pixels from the fields, for changes made in code; the file is read again.
  void Rebuild();

  /// Replaces the pixels with data made in code: `rgba` holds `width` × `height` pixels of four
  /// bytes, top row first; each side 1..MaxFileSize. Wrong sizes are refused with one error
  /// line and the texture is unchanged.
  bool SetPixels(std::vector<std::uint8_t> rgba, int width, int height);

  int Width() const { return _Width; }    ///< px, at least 1
  int Height() const { return _Height; }  ///< px, at least 1
  /// Width × Height × 4 bytes, top row first.
  std::span<const std::uint8_t> Pixels() const { return _Pixels; }
  /// The pixel at (x, y) as RGBA 0..1, clamped to the edges.
  glm::vec4 PixelAt(int x, int y) const;
  /// Moves on every change of the pixels, so backends know to upload again.
  std::uint64_t Version() const { return _Version; }

 private:
  void Decode();
  void SetWhitePixel();

  std::vector<std::uint8_t> _Pixels{255, 255, 255, 255};
  int _Width = 1;
  int _Height = 1;
  std::uint64_t _Version = 1;
};

/// Fills `out` with `size` × `size` RGBA pixels of `generator` (top row first). The same
/// arguments always give the same pixels. Arguments are used as given: callers clamp them.
/// Generator None gives opaque white.
void GenerateTexture(std::vector<std::uint8_t>& out, TextureGenerator generator, int size, float softness,
                     std::uint32_t seed);

}  // namespace Engine
