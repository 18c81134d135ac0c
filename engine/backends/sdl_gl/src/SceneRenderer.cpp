/*
 * Draws one frame of the world into the window's framebuffer. Draw clears it, reads camera and
 * sun, sorts the renderers' slots into opaque, transparent and shadow-casting lists, renders the
 * sun and spot shadow maps from the casters, then draws sky, opaque meshes, glass and effects. The
 * lists, caches and programs live in Impl and are shared by these steps, so Collect must come
 * before any pass that reads a list, and the caches may evict only after the last draw. Initialise
 * must have succeeded, or Draw only clears.
 */
#include "EngineBackends/SceneRenderer.h"

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Scene/Transform.h"
#include "EffectsPass.h"
#include "GlProgram.h"
#include "MeshCache.h"
#include "SceneLighting.h"
#include "Shaders.h"
#include "ShadowPass.h"
#include "TextureCache.h"

namespace EngineBackends {

namespace {

// Unit 0 is left to the surface textures, which change with each draw while the shadow maps stay
// bound.
constexpr int ShadowTextureUnit = 1;
constexpr int SpotShadowTextureUnit = 2;
constexpr int SunMapSize = 2048;      // px per side
constexpr float SunHalfExtent = 45;   // m, half the side of the sun's shadowed square
constexpr int SpotMapSize = 1024;     // px per side

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// A slot without a material keeps SurfaceLook's grey defaults. The renderer's override replaces
// the material's emission rather than adding to it, and applies without a material too.
SurfaceLook LookOf(const Engine::MeshRenderer& renderer, int slot, TextureCache& textures) {
  SurfaceLook look;
  if (const Engine::Material* material = renderer.DrawnMaterial(slot)) {
    look.Color = material->Color;
    look.Emission = glm::vec3(material->Emission);
    look.Metallic = material->Metallic;
    look.Smoothness = material->Smoothness;
    look.Blend = material->Blend;
    if (const Engine::Texture* texture = material->Texture.Get()) look.Texture = textures.Get(*texture);
    look.GroundPattern = material->GroundPattern || StartsWith(material->Name, "materials/ground");
  }
  if (renderer.EmissionOverride()) look.Emission = glm::vec3(*renderer.EmissionOverride());
  return look;
}

// Without a camera only the projection is set here and the rest keeps FrameView's defaults; Draw
// then shows the sky but no meshes.
FrameView ViewOf(const Engine::Camera* camera) {
  FrameView view;
  if (camera) {
    const Engine::Transform& t = camera->GetTransform();
    view.View = camera->ViewMatrix();
    view.Projection = camera->ProjectionMatrix();
    view.CameraPosition = t.Position();
    view.CameraRight = t.Right();
    view.CameraUp = t.Up();
    view.CameraForward = t.Forward();
    // At least 1, since Draw divides by it for the fog.
    view.FarClip = std::max(camera->FarClipPlane, 1.0f);
  } else {
    view.Projection = glm::mat4(1);
  }
  // The view applies first, then the projection, as glm multiplies column vectors from the right.
  view.ViewProjection = view.Projection * view.View;
  return view;
}

}  // namespace

struct SceneRenderer::Impl {
  GlProgram Lit;
  GlProgram Sky;
  // The second value is one and a half texels of the sun's map: 90 m over 2048 px is about 0.044 m
  // each, so about 0.066 m.
  ShadowPass Shadows{SunMapSize, 1.5f * 2.0f * SunHalfExtent / SunMapSize,
                     {"uShadowMap", "uShadowsOn", "uLightViewProjection", "uShadowTexel", "uShadowNormalOffset"}};
  // One spot light shadows: the nearest, which on a car is a head lamp.
  ShadowPass SpotShadows{SpotMapSize, 0.03f,
                         {"uSpotShadowMap", "uSpotShadowOn", "uSpotViewProjection", "uSpotShadowTexel",
                          "uSpotShadowNormalOffset"}};
  EffectsPass Effects;
  MeshCache Meshes;
  TextureCache Textures;
  GLuint EmptyVertexArray = 0;  // the sky draws from gl_VertexID alone, but core GL wants a VAO bound
  bool Ready = false;
  Stats Last;
  // Reused every frame.
  std::vector<MeshDraw> Opaque;
  std::vector<MeshDraw> Transparent;
  std::vector<MeshDraw> Casters;

  ~Impl() {
    if (EmptyVertexArray) glDeleteVertexArrays(1, &EmptyVertexArray);
  }
  void Collect(const Engine::RenderWorld& world, const FrameView& view);
  void CollectSlots(const Engine::MeshRenderer& renderer, const FrameView& view);
  void DrawSky(const FrameView& view, const Atmosphere& atmosphere);
  void DrawScene(const Engine::RenderWorld& world, const FrameView& view, const Atmosphere& atmosphere,
                 const LocalLights& lights);
  int RenderSpotShadow(const LocalLights& lights);
  void DrawMeshes(std::span<const MeshDraw> draws, const FrameView& view, const Atmosphere& atmosphere,
                  const LocalLights& lights);
};

Engine::Camera* MainCamera(const Engine::RenderWorld& world) { return world.MainCamera(); }

SceneRenderer::SceneRenderer() : _Impl(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

const SceneRenderer::Stats& SceneRenderer::LastStats() const { return _Impl->Last; }

// Needs the current GL context. Each build stands left of its &&, so all are tried even after one
// fails. Any failure here leaves Ready false.
bool SceneRenderer::Initialise() {
  Impl& r = *_Impl;
  bool ok = r.Lit.Build("lit", Shaders::LitVertex(), Shaders::LitFragment());
  ok = r.Sky.Build("sky", Shaders::SkyVertex(), Shaders::SkyFragment()) && ok;
  ok = r.Effects.Initialise() && ok;
  r.Shadows.Initialise();  // without it the scene draws unshadowed
  r.SpotShadows.Initialise();
  glGenVertexArrays(1, &r.EmptyVertexArray);
  r.Ready = ok;
  return ok;
}

void SceneRenderer::Impl::Collect(const Engine::RenderWorld& world, const FrameView& view) {
  // Clearing keeps the vectors' memory, so a steady scene needs no new allocation for them.
  Opaque.clear();
  Transparent.clear();
  Casters.clear();
  for (const Engine::MeshRenderer* renderer : world.Renderers()) {
    // An unseen renderer can still throw its shadow into view, so casting alone is reason enough
    // to collect it.
    if (renderer->IsVisible() || renderer->CastShadows) CollectSlots(*renderer, view);
  }
  // Glass is blended far to near so nearer panes cover farther ones.
  std::sort(Transparent.begin(), Transparent.end(),
            [](const MeshDraw& a, const MeshDraw& b) { return a.DistanceSquared > b.DistanceSquared; });
}

// Makes one draw per slot. Mesh, matrix, bounds and distance are worked out once and shared; only
// range and look change in the loop.
void SceneRenderer::Impl::CollectSlots(const Engine::MeshRenderer& renderer, const FrameView& view) {
  const Engine::Mesh* mesh = renderer.DrawnMesh();
  // The lookup also marks the mesh as used this frame, so one that merely casts shadows is not
  // evicted.
  const GpuMesh* gpu = mesh ? Meshes.Get(*mesh) : nullptr;
  if (!gpu) return;
  MeshDraw draw;
  draw.Mesh = gpu;
  draw.Model = renderer.GetTransform().LocalToWorld();
  draw.WorldBounds = Engine::TransformBounds(mesh->GetBounds(), draw.Model);
  const glm::vec3 toCamera = draw.WorldBounds.Center - view.CameraPosition;
  draw.DistanceSquared = glm::dot(toCamera, toCamera);
  // The determinant's sign tells the winding: scale (-1, 1, 1) gives -1 and is mirrored, while
  // (-1, -1, 1) gives +1, as two flips cancel.
  draw.Mirrored = glm::determinant(glm::mat3(draw.Model)) < 0;
  const bool visible = renderer.IsVisible();
  for (int slot = 0; slot < static_cast<int>(gpu->Slots.size()); ++slot) {
    draw.Range = gpu->Slots[static_cast<std::size_t>(slot)];
    if (draw.Range.IndexCount == 0 || !renderer.IsSlotVisible(slot)) continue;
    draw.Look = LookOf(renderer, slot, Textures);
    const bool opaque = draw.Look.Blend == Engine::BlendMode::Opaque;
    // Only opaque slots cast, so glass throws no shadow. A visible opaque slot lands in both
    // lists.
    if (renderer.CastShadows && opaque) Casters.push_back(draw);
    if (visible) (opaque ? Opaque : Transparent).push_back(draw);
  }
}

// Drawn first, with no depth test or writes, so everything after it covers it.
void SceneRenderer::Impl::DrawSky(const FrameView& view, const Atmosphere& atmosphere) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  Sky.Use();
  atmosphere.Apply(Sky);
  // Without translation: the sky is at infinity.
  glm::mat4 rotationOnly = view.View;
  // Column 3 of a glm matrix holds the translation.
  rotationOnly[3] = glm::vec4(0, 0, 0, 1);
  Sky.Set("uInverseViewProjection", glm::inverse(view.Projection * rotationOnly));
  glBindVertexArray(EmptyVertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Turned on again for the meshes and for the next frame's clear, since glClear leaves depth
  // alone while writes are masked.
  glDepthMask(GL_TRUE);
}

// Serves both the opaque and the transparent list: shared uniforms are set once, the rest per
// draw. Depth writes, culling and whether blending is on are the caller's to set.
void SceneRenderer::Impl::DrawMeshes(std::span<const MeshDraw> draws, const FrameView& view,
                                     const Atmosphere& atmosphere, const LocalLights& lights) {
  Lit.Use();
  atmosphere.Apply(Lit);
  lights.Apply(Lit);
  Shadows.Apply(Lit, ShadowTextureUnit);
  SpotShadows.Apply(Lit, SpotShadowTextureUnit);
  Lit.Set("uViewProjection", view.ViewProjection);
  Lit.Set("uCameraPosition", view.CameraPosition);
  Lit.Set("uTexture", 0);
  glActiveTexture(GL_TEXTURE0);
  for (const MeshDraw& draw : draws) {
    Lit.Set("uModel", draw.Model);
    // The inverse transpose keeps normals perpendicular under uneven scale: with (2, 1, 1) a
    // normal's x is halved, not doubled.
    Lit.Set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(draw.Model))));
    Lit.Set("uColor", draw.Look.Color);
    Lit.Set("uEmission", draw.Look.Emission);
    Lit.Set("uMetallic", draw.Look.Metallic);
    Lit.Set("uSmoothness", draw.Look.Smoothness);
    Lit.Set("uGroundPattern", draw.Look.GroundPattern ? 1 : 0);
    Lit.Set("uTextured", draw.Look.Texture ? 1 : 0);
    Lit.Set("uAdditive", draw.Look.Blend == Engine::BlendMode::Additive ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, draw.Look.Texture);  // unit 0; the shadow map has its own
    // Additive surfaces add to the background without dimming it. For opaque draws the function
    // has no effect, as DrawScene has blending off.
    if (draw.Look.Blend == Engine::BlendMode::Additive) {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // The camera's projection shows front faces clockwise; a mirroring scale reverses that.
    glFrontFace(draw.Mirrored ? GL_CCW : GL_CW);
    DrawSlot(draw);
  }
  // Later passes must not inherit the winding of a mirrored last draw.
  glFrontFace(GL_CW);
}

void SceneRenderer::Draw(Engine::RenderWorld& world, glm::ivec2 size) {
  Impl& r = *_Impl;
  // Reset before the early return, so a frame that draws nothing reports zeros.
  r.Last = {};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // After the clear, so a renderer that is not ready shows black. It also keeps the aspect below
  // from dividing by zero.
  if (!r.Ready || size.x <= 0 || size.y <= 0) return;
  Engine::Camera* camera = MainCamera(world);
  if (camera) camera->Aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  const FrameView view = ViewOf(camera);
  Atmosphere atmosphere;
  ApplySun(world.Lights(), atmosphere);
  // Density times distance at the far plane is then 1.6 for any camera: a far clip of 400 m gives
  // 0.004.
  atmosphere.FogDensity = 1.6f / view.FarClip;  // mostly fogged at the far plane, so its cut never shows
  r.Collect(world, view);
  r.Last.ShadowDraws = r.Shadows.Render(SunViewProjection(view, atmosphere, SunHalfExtent, SunMapSize), r.Casters);
  const LocalLights lights = PickLocalLights(world.Lights(), view.CameraPosition);
  r.Last.ShadowDraws += r.RenderSpotShadow(lights);
  // The shadow maps have their own sizes, so the window's viewport is set again after them.
  glViewport(0, 0, size.x, size.y);
  r.DrawSky(view, atmosphere);
  if (camera) r.DrawScene(world, view, atmosphere, lights);
  glBindVertexArray(0);
  // Read before the caches' EndFrame, which sets the mesh count back to 0. Eviction also waits
  // until here because the draw lists point into the mesh cache.
  r.Last.TextureUploads = r.Textures.Uploads();
  r.Last.MeshUploads = r.Meshes.Uploads();
  r.Meshes.EndFrame();
  r.Textures.EndFrame();
}

int SceneRenderer::Impl::RenderSpotShadow(const LocalLights& lights) {
  const int spot = lights.ShadowedSpot;
  if (spot < 0) {
    SpotShadows.Skip();
    return 0;
  }
  const auto i = static_cast<std::size_t>(spot);
  // The stored value is the cosine of half the cone, so 0.866 gives 30° and doubled 60°.
  // ShadowedSpot only ever names a spot, so a point light's -2, which acos cannot take, does not
  // get here.
  const float angle = glm::degrees(2.0f * std::acos(lights.ColorCone[i].w));
  return SpotShadows.Render(SpotViewProjection(glm::vec3(lights.PositionRange[i]), glm::vec3(lights.Direction[i]),
                                               angle, lights.PositionRange[i].w),
                            Casters);
}

// Opaque meshes and effects fill the depth buffer before anything blended is drawn, so that walls
// hide the glass behind them. Needs the lists from Collect.
void SceneRenderer::Impl::DrawScene(const Engine::RenderWorld& world, const FrameView& view,
                                    const Atmosphere& atmosphere, const LocalLights& lights) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  Last.EffectQuads = Effects.Prepare(world, view, Textures);
  DrawMeshes(Opaque, view, atmosphere, lights);
  Effects.DrawOpaque(view, atmosphere);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Glass is tested against depth but does not write it, so a pane cannot cut out what is blended
  // after it.
  glDepthMask(GL_FALSE);
  DrawMeshes(Transparent, view, atmosphere, lights);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  Last.MeshDraws = static_cast<int>(Opaque.size() + Transparent.size());
  Effects.DrawBlended(view, atmosphere);
  // DrawSky does not set culling itself, so it is left off for the next frame.
  glDisable(GL_CULL_FACE);
}

}  // namespace EngineBackends
