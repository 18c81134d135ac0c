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

/// Shines along its object's +z (Directional, Spot) or all round from its position (Point).
/// Enabled lights on active objects are registered with the render world while they are so.
class Light final : public Component {
 public:
  LightType Type = LightType::Point;  ///< how it shines: Directional, Point or Spot
  glm::vec3 Color{1, 1, 1};  ///< linear RGB, each 0..1
  float Intensity = 1;       ///< brightness multiplier, 0..
  float Range = 10;          ///< m, how far Point and Spot lights reach, 0.01..1e6
  float SpotAngle = 30;      ///< degrees, full angle of a Spot light's cone, 1..179

  void Reflect(FieldVisitor& visitor) override;
  /// Registers; out-of-range fields are first clamped into range with one error line naming the object.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
