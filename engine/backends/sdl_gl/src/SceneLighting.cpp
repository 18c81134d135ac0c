/*
 * Turns the scene's lights into the values the shaders take. ApplySun copies the first directional
 * light into the Atmosphere, and PickLocalLights ranks the others by reach and packs the best into
 * fixed arrays. The two Apply methods then hand these values to a program as uniforms. The arrays
 * share one index, so entry i of each describes the same light.
 */
#include "SceneLighting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "Engine/Render/Light.h"
#include "Engine/Scene/Transform.h"
#include "GlProgram.h"

namespace EngineBackends {

void Atmosphere::Apply(GlProgram& program) const {
  program.Set("uSunDirection", SunDirection);
  program.Set("uSunColor", SunColor);
  program.Set("uSkyZenith", SkyZenith);
  program.Set("uSkyHorizon", SkyHorizon);
  program.Set("uSkyGround", SkyGround);
  program.Set("uFogDensity", FogDensity);
  program.Set("uAmbientScale", AmbientScale);
}

void LocalLights::Apply(GlProgram& program) const {
  program.Set("uLightCount", Count);
  program.Set("uShadowedSpot", ShadowedSpot);
  // Only the first Count entries are passed on; the rest of each array is unused zeros.
  program.Set("uLightPositionRange", std::span<const glm::vec4>(PositionRange.data(), static_cast<std::size_t>(Count)));
  program.Set("uLightColorCone", std::span<const glm::vec4>(ColorCone.data(), static_cast<std::size_t>(Count)));
  program.Set("uLightDirection", std::span<const glm::vec4>(Direction.data(), static_cast<std::size_t>(Count)));
}

// Stops at the first directional light, so later ones have no effect. Without one, the atmosphere
// keeps the values it came with; fog is left to the caller.
void ApplySun(std::span<Engine::Light* const> lights, Atmosphere& atmosphere) {
  for (const Engine::Light* light : lights) {
    if (light->Type != Engine::LightType::Directional) continue;
    const glm::vec3 forward = light->GetTransform().Forward();
    // The light's forward runs from the sun to the scene, so it is negated to point at the sun:
    // (0, -1, 0) becomes (0, 1, 0). A zero vector cannot be normalised and leaves the old
    // direction.
    if (glm::dot(forward, forward) > 0) atmosphere.SunDirection = -glm::normalize(forward);
    atmosphere.SunColor = light->Color * light->Intensity;
    atmosphere.SkyZenith = light->SkyZenith;
    atmosphere.SkyHorizon = light->SkyHorizon;
    atmosphere.SkyGround = light->SkyGround;
    atmosphere.AmbientScale = light->AmbientIntensity;
    return;
  }
}

LocalLights PickLocalLights(std::span<Engine::Light* const> lights, const glm::vec3& cameraPosition) {
  struct Candidate {
    const Engine::Light* Light;
    glm::vec3 Position;
    float Reach;  // m from the camera to the edge of the light's range; below 0 inside it
  };
  std::vector<Candidate> candidates;
  for (const Engine::Light* light : lights) {
    // Unlit lights are dropped here, so they cannot take one of the few places.
    if (light->Type == Engine::LightType::Directional || light->Intensity <= 0) continue;
    const glm::vec3 position = light->GetTransform().Position();
    // A light 30 m away with range 25 has reach 5 and goes before one 12 m away with range 4,
    // whose reach is 8.
    candidates.push_back({light, position, glm::distance(position, cameraPosition) - light->Range});
  }
  const auto keep = std::min<std::size_t>(candidates.size(), LocalLights::Max);
  // Only the places kept are put in order, but that order matters: the first spot found below is
  // then the nearest.
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(keep), candidates.end(),
                    [](const Candidate& a, const Candidate& b) { return a.Reach < b.Reach; });
  LocalLights picked;
  for (std::size_t i = 0; i < keep; ++i) {
    const Engine::Light& light = *candidates[i].Light;
    const bool spot = light.Type == Engine::LightType::Spot;
    const float halfCone = glm::radians(light.SpotAngle * 0.5f);
    picked.PositionRange[i] = glm::vec4(candidates[i].Position, light.Range);
    // A 60 degree spot stores cos 30°, about 0.866. The -2 of a point light lies below any cosine,
    // so it cannot be mistaken for a cone.
    picked.ColorCone[i] = glm::vec4(light.Color * light.Intensity, spot ? std::cos(halfCone) : -2.0f);
    // Full strength ends at three quarters of the half angle: 22.5° for a 60 degree spot, cosine
    // about 0.924.
    picked.Direction[i] = glm::vec4(light.GetTransform().Forward(), std::cos(halfCone * 0.75f));
    // An index into the picked arrays, not into `lights`.
    if (spot && picked.ShadowedSpot < 0) picked.ShadowedSpot = static_cast<int>(i);
  }
  picked.Count = static_cast<int>(keep);
  return picked;
}

}  // namespace EngineBackends
