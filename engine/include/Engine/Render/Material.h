#pragma once
// Surface look shared by every renderer that lists it.

#include <glm/vec4.hpp>

#include "Engine/Data/Asset.h"

namespace Engine {

/// A material asset ("Material"). Shared by identity: changing one changes every renderer that
/// uses it, so per-object looks go through the renderer's overrides instead.
class Material : public Asset {
 public:
  /// Base colour, RGBA each 0..1, RGB sRGB-encoded as a colour picker gives it (the renderer
  /// decodes it to linear light); alpha is linear coverage, used when Transparent
  glm::vec4 Color{1, 1, 1, 1};
  glm::vec4 Emission{0, 0, 0, 1};  ///< emitted colour, RGB 0.. encoded like Color (may exceed 1 for bright lamps); alpha unused
  float Metallic = 0;              ///< 0 dielectric .. 1 metal
  float Smoothness = 0.5f;         ///< 0 rough .. 1 mirror
  bool Transparent = false;        ///< blended with what is behind it (glass)
  /// Drawn with a world-space ground pattern over the base colour, so motion over a plain
  /// surface shows. Materials named "materials/ground..." get the pattern without it.
  bool GroundPattern = false;

  void Reflect(FieldVisitor& visitor) override;
  /// Out-of-range or non-finite values are clamped into range, with one error line naming the asset.
  void OnLoaded() override;
};

}  // namespace Engine
