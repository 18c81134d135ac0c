#pragma once
// Picks the lights that shade a frame: the sun (the first directional light) and the point
// and spot lights nearest the camera.

#include <array>
#include <span>

#include <glm/vec4.hpp>

#include "FrameView.h"

namespace Engine {
class Light;
}

namespace EngineBackends {

struct LocalLights {
  static constexpr int Max = 8;
  int Count = 0;
  std::array<glm::vec4, Max> PositionRange{};  ///< world position, range (m)
  std::array<glm::vec4, Max> ColorCone{};      ///< colour times intensity, cos of half cone (-2: point)
  std::array<glm::vec4, Max> Direction{};      ///< direction it shines, cos of the full-strength cone
  int ShadowedSpot = -1;  ///< the nearest spot light, which casts shadows; -1 without one

  void Apply(GlProgram& program) const;
};

/// The sun's direction and colour, the sky and its ambient from the first directional light; the
/// default day without one.
void ApplySun(std::span<Engine::Light* const> lights, Atmosphere& atmosphere);
/// Up to LocalLights::Max point and spot lights, those that reach nearest the camera first.
LocalLights PickLocalLights(std::span<Engine::Light* const> lights, const glm::vec3& cameraPosition);

}  // namespace EngineBackends
