#pragma once
// Light sources, kept by the render world for the windowed backend to shade with.

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"

namespace Engine {

enum class LightType { Directional, Point, Spot };

template <>
struct EnumTraits<LightType> {
  static constexpr EnumMember Members[] = {{"Directional", 0}, {"Point", 1}, {"Spot", 2}};
};

/// Authored values as they stand (Custom), or a level's look put over them when enabled.
enum class LightPreset { Custom, Night };

template <>
struct EnumTraits<LightPreset> {
  static constexpr EnumMember Members[] = {{"Custom", 0}, {"Night", 1}};
};

/// Shines along its object's +z (Directional, Spot) or all round from its position (Point).
/// Enabled lights on active objects are registered with the render world while they are so.
class Light final : public Component {
 public:
  LightType Type = LightType::Point;  ///< how it shines: Directional, Point or Spot
  glm::vec3 Color{1, 1, 1};  ///< linear RGB, each 0..1
  float Intensity = 1;       ///< brightness multiplier, 0..
  float Range = 10;          ///< m, how far Point and Spot lights reach, 0.01..1e6
  float SpotAngle = 30;      ///< degrees, full angle of a Spot light's cone, 1..179

  // The first Directional light is the sun: its sky and the sky's light on shaded surfaces.
  static constexpr glm::vec3 DayZenith{0.16f, 0.34f, 0.72f};
  static constexpr glm::vec3 DayHorizon{0.62f, 0.73f, 0.85f};
  static constexpr glm::vec3 DayGround{0.26f, 0.24f, 0.22f};
  glm::vec3 SkyZenith = DayZenith;    ///< linear RGB overhead, each 0..1
  glm::vec3 SkyHorizon = DayHorizon;  ///< linear RGB at the horizon (and of the fog), each 0..1
  glm::vec3 SkyGround = DayGround;    ///< linear RGB below the horizon, each 0..1
  float AmbientIntensity = 1;         ///< multiplier of the sky's light on shaded surfaces, 0..
  /// Night: a dim bluish moon, a dark sky and little ambient, put over Color, Intensity and the
  /// sky fields at each enable, so lamps carry the scene.
  LightPreset Preset = LightPreset::Custom;

  void Reflect(FieldVisitor& visitor) override;
  /// Registers; the preset is applied, then out-of-range fields are clamped into range with one
  /// error line naming the object.
  void OnEnable() override;
  /// Puts the preset's colours over the authored ones; nothing for Custom.
  void ApplyPreset();
  void OnDisable() override;
};

}  // namespace Engine
