#pragma once
// Particles (camera-facing quads), trails (ribbons) and 3D text, built on the CPU each frame
// and drawn in one blended batch after the meshes.

#include <span>
#include <vector>

#include <epoxy/gl.h>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "Engine/Render/RenderWorld.h"
#include "FrameView.h"
#include "GlProgram.h"

namespace EngineBackends {

class EffectsPass {
 public:
  EffectsPass() = default;
  ~EffectsPass();
  EffectsPass(const EffectsPass&) = delete;
  EffectsPass& operator=(const EffectsPass&) = delete;

  bool Initialise();
  /// Draws the world's presented billboards, ribbons and texts over the bound framebuffer,
  /// depth-tested against the meshes; returns the number of quads.
  int Render(const Engine::RenderWorld& world, const FrameView& view, const Atmosphere& atmosphere);

 private:
  struct Vertex {
    glm::vec3 Position;
    glm::vec3 Shape;  // uv and kind (0 strip, 1 soft disc, 2 glyph)
    glm::vec4 Color;
  };
  void AddQuad(const glm::vec3 (&corners)[4], const glm::vec3 (&shapes)[4], const glm::vec4& from, const glm::vec4& to);
  void AddBillboards(std::span<const Engine::BillboardDraw> billboards, const FrameView& view);
  void AddRibbon(const Engine::RibbonDraw& ribbon, const FrameView& view);
  /// False when no font atlas is available (ImGui not started yet).
  bool AddText(const Engine::TextDraw& text);
  void Upload();

  GlProgram _Program;
  GLuint _VertexArray = 0;
  GLuint _VertexBuffer = 0;
  std::vector<Vertex> _Vertices;
};

}  // namespace EngineBackends
