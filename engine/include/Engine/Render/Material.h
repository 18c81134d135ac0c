#pragma once
// Surface look shared by every renderer that lists it.

#include <glm/vec4.hpp>

#include "Engine/Data/Asset.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/Handle.h"

namespace Engine {

/// How a surface meets what is behind it.
enum class BlendMode {
  Opaque,    ///< covers it, writes depth; textured effects cut out where alpha is below one half
  Alpha,     ///< blended by alpha over it, drawn far to near after everything opaque
  Additive,  ///< adds its colour times alpha to it (fire, sparks, glow); writes no depth
};

template <>
struct EnumTraits<BlendMode> {
  static constexpr EnumMember Members[] = {{"Opaque", 0}, {"Alpha", 1}, {"Additive", 2}};
};

/// A material asset ("Material"). Shared by identity: changing one changes every renderer that
/// uses it, so per-object looks go through the renderer's overrides instead.
class Material : public Asset {
 public:
  /// Base colour, RGBA each 0..1, RGB sRGB-encoded as a colour picker gives it (the renderer
  /// decodes it to linear light); alpha is linear coverage, used unless Blend is Opaque.
  /// Multiplies the texture and, for particles and trails, the colour they submit.
  glm::vec4 Color{1, 1, 1, 1};
  glm::vec4 Emission{0, 0, 0, 1};  ///< emitted colour, RGB 0.. encoded like Color (may exceed 1 for bright lamps); alpha unused
  float Metallic = 0;              ///< 0 dielectric .. 1 metal
  float Smoothness = 0.5f;         ///< 0 rough .. 1 mirror
  BlendMode Blend = BlendMode::Opaque;  ///< Alpha for glass and smoke, Additive for fire and glow
  /// Image multiplied into Color, sampled at the mesh's UVs (for particles: over the square; for
  /// trails: u across, v along the strip); absent: plain Color.
  Handle<Engine::Texture> Texture;
  /// Drawn with a world-space ground pattern over the base colour, so motion over a plain
  /// surface shows. Materials named "materials/ground..." get the pattern without it.
  bool GroundPattern = false;

  void Reflect(FieldVisitor& visitor) override;
  /// Out-of-range or non-finite values are clamped into range, with one error line naming the asset.
  void OnLoaded() override;
};

}  // namespace Engine
