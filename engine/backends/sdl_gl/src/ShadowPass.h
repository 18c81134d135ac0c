#pragma once
// A shadow map: a depth texture rendered from a light, for the lit program to test against.

#include <span>

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>

#include "FrameView.h"
#include "GlProgram.h"
#include "MeshDraw.h"

namespace EngineBackends {

/// The lit program's uniforms one map feeds.
struct ShadowUniforms {
  const char* Map;
  const char* On;
  const char* ViewProjection;
  const char* Texel;
  const char* NormalOffset;
};

class ShadowPass {
 public:
  /// `mapSize` px per side; `normalOffset` m a surface is pushed along its normal before the test.
  ShadowPass(int mapSize, float normalOffset, ShadowUniforms uniforms)
      : _MapSize(mapSize), _NormalOffset(normalOffset), _Uniforms(uniforms) {}
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  /// False with an error line when the depth target or its program cannot be made.
  bool Initialise();
  /// Renders the casters that meet the light's volume into the map; returns how many were drawn.
  /// Leaves the default framebuffer bound.
  int Render(const glm::mat4& lightViewProjection, std::span<const MeshDraw> casters);
  /// No light to shadow this frame: the map is ignored until the next Render.
  void Skip() { _Active = false; }
  /// Sets the map's uniforms on the lit program in use and binds the map to `textureUnit`.
  void Apply(GlProgram& program, int textureUnit) const;

 private:
  int _MapSize;
  float _NormalOffset;
  ShadowUniforms _Uniforms;
  GlProgram _Program;
  GLuint _Framebuffer = 0;
  GLuint _DepthTexture = 0;
  glm::mat4 _LightViewProjection{1};
  bool _Ready = false;
  bool _Active = false;
};

/// The sun's box: a square of `halfExtent` m mostly ahead of the camera, snapped to whole texels
/// of a `mapSize` map so shadow edges do not crawl as the camera moves.
glm::mat4 SunViewProjection(const FrameView& view, const Atmosphere& atmosphere, float halfExtent, int mapSize);
/// A spot light's cone: from `position` along unit `direction`, `angle` degrees wide, `range` m deep.
glm::mat4 SpotViewProjection(const glm::vec3& position, const glm::vec3& direction, float angle, float range);

}  // namespace EngineBackends
