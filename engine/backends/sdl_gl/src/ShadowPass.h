#pragma once
// The sun's shadow map: a depth texture over a box that follows the camera.

#include <span>

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>

#include "FrameView.h"
#include "GlProgram.h"
#include "MeshDraw.h"

namespace EngineBackends {

class ShadowPass {
 public:
  static constexpr int MapSize = 2048;      ///< px per side
  static constexpr float HalfExtent = 45;  ///< m, half the side of the shadowed square

  ShadowPass() = default;
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  /// False with an error line when the depth target or its program cannot be made.
  bool Initialise();
  /// Renders the casters that meet the shadow box into the map; returns how many were drawn.
  /// Leaves the default framebuffer bound.
  int Render(const FrameView& view, const Atmosphere& atmosphere, std::span<const MeshDraw> casters);
  /// Sets the shadow uniforms on the lit program in use and binds the map to `textureUnit`.
  void Apply(GlProgram& program, int textureUnit) const;

 private:
  glm::mat4 FitToView(const FrameView& view, const Atmosphere& atmosphere) const;

  GlProgram _Program;
  GLuint _Framebuffer = 0;
  GLuint _DepthTexture = 0;
  glm::mat4 _LightViewProjection{1};
  bool _Ready = false;
};

}  // namespace EngineBackends
