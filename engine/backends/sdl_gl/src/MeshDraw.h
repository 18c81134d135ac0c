#pragma once
// One slot of a mesh renderer as a frame draws it.

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "MeshCache.h"

namespace EngineBackends {

/// The material values a draw uses, with the renderer's emission override applied.
struct SurfaceLook {
  glm::vec4 Color{0.7f, 0.7f, 0.7f, 1};  ///< linear RGBA
  glm::vec3 Emission{0};                 ///< linear RGB
  float Metallic = 0;
  float Smoothness = 0.3f;
  Engine::BlendMode Blend = Engine::BlendMode::Opaque;
  GLuint Texture = 0;  ///< 0: plain colour
  bool GroundPattern = false;
};

struct MeshDraw {
  const GpuMesh* Mesh = nullptr;
  GpuRange Range;  ///< the slot's triangles
  glm::mat4 Model{1};
  Engine::Bounds WorldBounds;
  SurfaceLook Look;
  float DistanceSquared = 0;  ///< m², bounds centre to camera, for back-to-front blending
  bool Mirrored = false;      ///< negative scale: its triangles wind the other way on screen
};

/// Binds the draw's mesh and draws its slot's triangles with whatever program is in use.
inline void DrawSlot(const MeshDraw& draw) {
  glBindVertexArray(draw.Mesh->VertexArray);
  const std::uintptr_t offset = static_cast<std::uintptr_t>(draw.Range.FirstIndex) * sizeof(std::int32_t);
  glDrawElements(GL_TRIANGLES, draw.Range.IndexCount, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
}

}  // namespace EngineBackends
