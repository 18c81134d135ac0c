#pragma once
// What every pass of one frame shares: the view, the sun and the atmosphere.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "Engine/Render/Light.h"

namespace EngineBackends {

class GlProgram;

struct FrameView {
  glm::mat4 View{1};
  glm::mat4 Projection{1};
  glm::mat4 ViewProjection{1};
  glm::vec3 CameraPosition{0};
  glm::vec3 CameraRight{1, 0, 0};
  glm::vec3 CameraUp{0, 1, 0};
  glm::vec3 CameraForward{0, 0, 1};
  float FarClip = 1000;  ///< m
};

struct Atmosphere {
  glm::vec3 SunDirection{-0.321f, 0.766f, -0.557f};  ///< unit, towards the sun
  glm::vec3 SunColor{1.0f, 0.96f, 0.9f};             ///< linear RGB times intensity
  glm::vec3 SkyZenith = Engine::Light::DayZenith;
  glm::vec3 SkyHorizon = Engine::Light::DayHorizon;
  glm::vec3 SkyGround = Engine::Light::DayGround;
  float AmbientScale = 1;  ///< multiplier of the sky's light on shaded surfaces
  float FogDensity = 0.0016f;  ///< 1/m

  /// Sets the uniforms of the shared atmosphere chunk on the program in use.
  void Apply(GlProgram& program) const;
};

}  // namespace EngineBackends
