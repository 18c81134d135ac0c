#pragma once
// Draws the render world with OpenGL 3.3: meshes with their materials, the sun with a shadow
// map, point and spot lights, sky and fog, particles, trails and 3D text.

#include <memory>

#include <glm/vec2.hpp>

namespace Engine {
class Camera;
class RenderWorld;
}  // namespace Engine

namespace EngineBackends {

/// The enabled camera with the highest Depth (the first registered among equals); nullptr
/// when the world has none.
Engine::Camera* MainCamera(const Engine::RenderWorld& world);

class SceneRenderer {
 public:
  struct Stats {
    int MeshDraws = 0;    ///< mesh slots drawn in the main view last frame
    int ShadowDraws = 0;  ///< mesh slots drawn into the shadow maps (sun and nearest spot) last frame
    int EffectQuads = 0;  ///< particle, trail and glyph quads drawn last frame
    int TextureUploads = 0;  ///< textures sent to the GPU last frame: new or changed ones only
    int MeshUploads = 0;     ///< meshes sent to the GPU last frame: new or changed ones, once each
  };

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Builds the programs and GL objects; needs the window's context current. False with one
  /// error line per failing program; Draw then only clears the screen.
  bool Initialise();
  /// Draws into the default framebuffer of `size` px through MainCamera, after setting its
  /// Aspect from `size`. Only renderers marked visible at the last presentation are drawn
  /// (every shadow caster near the view casts). Each shown slot of a renderer draws its
  /// sub-mesh with that slot's material, opaque or blended by its own; "materials/ground..." materials and GroundPattern ones get
  /// the ground pattern. Opaque meshes and effects first, then alpha-blended and additive
  /// meshes far to near, then alpha-blended effects far to near, then additive effects; nothing
  /// blended writes depth. With no camera, the sky from the origin. 3D text uses ImGui's font
  /// atlas and is skipped while no ImGui font texture exists.
  void Draw(Engine::RenderWorld& world, glm::ivec2 size);
  const Stats& LastStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _Impl;
};

}  // namespace EngineBackends
