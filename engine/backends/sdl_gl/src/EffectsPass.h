#pragma once
// Single billboards, trails (ribbons) and 3D text, built on the CPU each frame into one vertex
// buffer, and particle systems, drawn as instanced squares from one instance buffer; all ordered
// by blend mode and drawn in batches of one texture each.

#include <cstdint>
#include <span>
#include <vector>

#include <epoxy/gl.h>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "Engine/Render/Material.h"
#include "Engine/Render/RenderWorld.h"
#include "FrameView.h"
#include "GlProgram.h"

namespace EngineBackends {

class TextureCache;

class EffectsPass {
 public:
  EffectsPass() = default;
  ~EffectsPass();
  EffectsPass(const EffectsPass&) = delete;
  EffectsPass& operator=(const EffectsPass&) = delete;

  bool Initialise();
  /// Builds this frame's quads from the world's presented billboards, ribbons, texts and
  /// particles and uploads them: opaque ones first, then alpha-blended ones far to near (the
  /// particles of one system among themselves too), then additive ones. Returns the number of
  /// quads, particles included.
  int Prepare(const Engine::RenderWorld& world, const FrameView& view, TextureCache& textures);
  /// The opaque effects, depth-tested and writing depth; textured ones are cut out where their
  /// alpha is below one half. Draw before anything blended.
  void DrawOpaque(const FrameView& view, const Atmosphere& atmosphere);
  /// The alpha-blended effects, then the additive ones, depth-tested but writing no depth.
  void DrawBlended(const FrameView& view, const Atmosphere& atmosphere);

 private:
  struct Vertex {
    glm::vec3 Position;
    glm::vec3 Shape;  // uv and kind (0 soft strip, 1 soft disc, 2 textured)
    glm::vec4 Color;
  };
  struct Look {
    Engine::BlendMode Blend = Engine::BlendMode::Alpha;
    GLuint Texture = 0;  // 0: the kind's own soft shape
    glm::vec4 Tint{1};
  };
  /// One billboard, ribbon or text (a run of built vertices) or one particle system (a run of
  /// instances), drawn with one look.
  struct Item {
    float DistanceSquared = 0;  // m², camera to the item, for far-to-near blending
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
    Engine::BlendMode Blend = Engine::BlendMode::Alpha;
    GLuint Texture = 0;
    bool Instanced = false;
  };
  struct Batch {
    Engine::BlendMode Blend = Engine::BlendMode::Alpha;
    GLuint Texture = 0;
    GLint First = 0;
    GLsizei Count = 0;  // vertices, or instances when Instanced
    bool Instanced = false;
  };
  struct Depth {
    float DistanceSquared = 0;
    std::uint32_t Index = 0;
  };

  const Look& LookOf(Engine::Material* material, TextureCache& textures);
  void AddQuad(const glm::vec3 (&corners)[4], const glm::vec3 (&shapes)[4], const glm::vec4& from, const glm::vec4& to);
  void AddItem(std::size_t first, const glm::vec3& centre, const FrameView& view, const Look& look);
  void AddBillboards(std::span<const Engine::BillboardDraw> billboards, const FrameView& view, TextureCache& textures);
  void AddRibbon(const Engine::RibbonDraw& ribbon, const FrameView& view, TextureCache& textures);
  void AddParticles(const Engine::ParticleDraw& particles, const FrameView& view, TextureCache& textures);
  /// False when no font atlas is available (ImGui not started yet).
  bool AddText(const Engine::TextDraw& text, const FrameView& view);
  void Order();
  void Upload();
  void Begin(const FrameView& view, const Atmosphere& atmosphere);
  void DrawBatches(Engine::BlendMode blend);
  void DrawInstanced(const Batch& batch);

  GlProgram _Program;
  GlProgram _ParticleProgram;
  GLuint _VertexArray = 0;
  GLuint _VertexBuffer = 0;
  GLuint _ParticleArray = 0;
  GLuint _InstanceBuffer = 0;
  // Reused every frame.
  std::vector<Vertex> _Built;    // in submission order
  std::vector<Vertex> _Ordered;  // in drawing order
  std::vector<Item> _Items;
  std::vector<Batch> _Batches;
  std::vector<Engine::BillboardInstance> _Instances;  // tinted, alpha systems far to near
  std::vector<Depth> _Depths;
  Engine::Material* _LastMaterial = nullptr;  // the look of consecutive draws of one material is found once
  Look _LastLook;
};

}  // namespace EngineBackends
