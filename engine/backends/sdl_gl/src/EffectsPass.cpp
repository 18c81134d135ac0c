/*
 * Turns the frame's billboards, particle systems, ribbons and texts into a few GL draw calls.
 * Prepare runs first: the Add methods append vertices to _Built or particles to _Instances, with
 * an Item recording each run, then Order sorts the items and joins neighbours into _Batches, and
 * Upload fills the two GL buffers. DrawOpaque and DrawBlended work from those batches and buffers
 * alone, so they can run at separate points of the frame but show whatever the last Prepare left.
 * Initialise must have succeeded before that, since Prepare produces no batches without both
 * programs.
 */
#include "EffectsPass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <glm/geometric.hpp>
#include <imgui.h>

#include "Shaders.h"
#include "TextureCache.h"

namespace EngineBackends {

using Engine::BlendMode;

namespace {

// Kinds of shape, carried in Shape.z for built vertices and in uKind for particles. Both programs
// use the same fragment source, so the numbers must mean the same in each path.
constexpr float Strip = 0;
constexpr float Disc = 1;
constexpr float Textured = 2;

// The GL texture of ImGui's font atlas, 0 before the ImGui backend made it.
GLuint FontTexture() {
  // ImGui::GetIO needs a current context, so this test has to come first.
  if (!ImGui::GetCurrentContext()) return 0;
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.Fonts || !io.Fonts->IsBuilt()) return 0;
  return static_cast<GLuint>(reinterpret_cast<std::intptr_t>(io.Fonts->TexID));
}

// Half-width offset of a ribbon's point across the strip: across its normal when it has one (a
// mark lying on the ground), else across the view, so it faces the camera.
glm::vec3 SideOf(std::span<const Engine::RibbonPoint> points, std::size_t i, const glm::vec3& normal,
                 const FrameView& view) {
  const std::size_t n = points.size();
  // An inner point takes its direction from both neighbours, which smooths the bend; the first and
  // last points have one neighbour and use themselves as the other end.
  const glm::vec3 along = points[std::min(i + 1, n - 1)].Position - points[i == 0 ? 0 : i - 1].Position;
  const bool flat = glm::dot(normal, normal) > 0;
  const glm::vec3 side = glm::cross(along, flat ? normal : points[i].Position - view.CameraPosition);
  const float length = glm::length(side);
  // The cross product vanishes when neighbours coincide or the strip runs straight along the
  // normal or the view ray. Dividing by that length would give NaN corners, so the camera's right
  // stands in.
  return (length > 1e-6f ? side / length : view.CameraRight) * (points[i].Width * 0.5f);
}

}  // namespace

// Deleting GL objects needs the context that made them, so the pass must go before the context
// does.
EffectsPass::~EffectsPass() {
  if (_VertexArray) glDeleteVertexArrays(1, &_VertexArray);
  if (_VertexBuffer) glDeleteBuffers(1, &_VertexBuffer);
  if (_ParticleArray) glDeleteVertexArrays(1, &_ParticleArray);
  if (_InstanceBuffer) glDeleteBuffers(1, &_InstanceBuffer);
}

bool EffectsPass::Initialise() {
  if (!_Program.Build("effects", Shaders::EffectsVertex(), Shaders::EffectsFragment())) return false;
  glGenVertexArrays(1, &_VertexArray);
  glGenBuffers(1, &_VertexBuffer);
  glBindVertexArray(_VertexArray);
  // glVertexAttribPointer records the buffer bound at the time of the call, so this binding must
  // precede the three pointers below.
  glBindBuffer(GL_ARRAY_BUFFER, _VertexBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Shape)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Color)));
  if (!_ParticleProgram.Build("particles", Shaders::ParticlesVertex(), Shaders::EffectsFragment())) {
    // Leaves no vertex array bound on failure either, so later GL setup cannot alter this one by
    // accident.
    glBindVertexArray(0);
    return false;
  }
  glGenVertexArrays(1, &_ParticleArray);
  glGenBuffers(1, &_InstanceBuffer);
  glBindVertexArray(_ParticleArray);
  // Only the enables and divisors are fixed here. The pointers depend on where a batch starts, so
  // DrawInstanced sets them for each one.
  for (GLuint attribute : {0u, 1u, 2u}) {
    glEnableVertexAttribArray(attribute);
    glVertexAttribDivisor(attribute, 1);  // one particle per instance; the corners come from gl_VertexID
  }
  glBindVertexArray(0);
  return true;
}

// A cache of one entry: the result refers to _LastLook and changes with the next call for another
// material, so callers finish with it before asking again. A null material gives the default look:
// alpha blending, white tint and no texture.
const EffectsPass::Look& EffectsPass::LookOf(Engine::Material* material, TextureCache& textures) {
  if (material == _LastMaterial) return _LastLook;
  _LastMaterial = material;
  _LastLook = {};
  if (material) {
    _LastLook.Blend = material->Blend;
    _LastLook.Tint = material->Color;
    if (const Engine::Texture* texture = material->Texture.Get()) _LastLook.Texture = textures.Get(*texture);
  }
  return _LastLook;
}

// Corners in order: start-left, start-right, end-right, end-left; `from` colours the start.
void EffectsPass::AddQuad(const glm::vec3 (&corners)[4], const glm::vec3 (&shapes)[4], const glm::vec4& from,
                          const glm::vec4& to) {
  const glm::vec4 colors[4] = {from, from, to, to};
  // Two triangles sharing the diagonal from corner 0 to corner 2, without an index buffer. Prepare
  // counts quads by dividing by these six vertices.
  for (int i : {0, 1, 2, 0, 2, 3}) _Built.push_back({corners[i], shapes[i], colors[i]});
}

// Call after the quads are added: the item covers everything in _Built from `first` to the end.
// The distance stays squared because only its order matters.
void EffectsPass::AddItem(std::size_t first, const glm::vec3& centre, const FrameView& view, const Look& look) {
  const glm::vec3 toCamera = centre - view.CameraPosition;
  _Items.push_back({glm::dot(toCamera, toCamera), static_cast<std::uint32_t>(first),
                    static_cast<std::uint32_t>(_Built.size() - first), look.Blend, look.Texture});
}

void EffectsPass::AddBillboards(std::span<const Engine::BillboardDraw> billboards, const FrameView& view,
                                TextureCache& textures) {
  for (const Engine::BillboardDraw& b : billboards) {
    const Look& look = LookOf(b.Material.Get(), textures);
    const glm::vec3 right = view.CameraRight * (b.Size * 0.5f);
    const glm::vec3 up = view.CameraUp * (b.Size * 0.5f);
    const glm::vec3 corners[4] = {b.Position - right - up, b.Position + right - up, b.Position + right + up,
                                  b.Position - right + up};
    // Without a texture the quad shows the soft disc, and the uv below then only place the
    // fragment within it.
    const float kind = look.Texture ? Textured : Disc;
    // The image's top row (v = 0) towards the camera's up.
    const glm::vec3 shapes[4] = {{0, 1, kind}, {1, 1, kind}, {1, 0, kind}, {0, 0, kind}};
    const std::size_t first = _Built.size();
    AddQuad(corners, shapes, b.Color * look.Tint, b.Color * look.Tint);
    AddItem(first, b.Position, view, look);
  }
}

void EffectsPass::AddRibbon(const Engine::RibbonDraw& ribbon, const FrameView& view, TextureCache& textures) {
  const std::span<const Engine::RibbonPoint> points = ribbon.Points;
  const std::size_t n = points.size();
  // A single point has no segment to draw and no direction for SideOf.
  if (n < 2) return;
  const Look& look = LookOf(ribbon.Material.Get(), textures);
  const float kind = look.Texture ? Textured : Strip;
  float total = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) total += glm::distance(points[i].Position, points[i + 1].Position);
  // v runs along the strip: tiled from the ribbon's start, or stretched once over it.
  const float scale = ribbon.TileLength > 0 ? 1 / ribbon.TileLength : (total > 0 ? 1 / total : 0);
  const float start = ribbon.TileLength > 0 ? ribbon.TileStart * scale : 0;
  const std::size_t first = _Built.size();
  glm::vec3 side = SideOf(points, 0, ribbon.Normal, view);
  float v = start;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const glm::vec3 nextSide = SideOf(points, i + 1, ribbon.Normal, view);
    const float nextV = v + glm::distance(points[i].Position, points[i + 1].Position) * scale;
    const glm::vec3 corners[4] = {points[i].Position - side, points[i].Position + side,
                                  points[i + 1].Position + nextSide, points[i + 1].Position - nextSide};
    const glm::vec3 shapes[4] = {{0, v, kind}, {1, v, kind}, {1, nextV, kind}, {0, nextV, kind}};
    AddQuad(corners, shapes, points[i].Color * look.Tint, points[i + 1].Color * look.Tint);
    // The next segment starts with the very offset and v this one ended with, so the strip has no
    // gaps or texture jumps at its joints.
    side = nextSide;
    v = nextV;
  }
  // The whole ribbon sorts as one item, by the midpoint between its two ends; a strongly curved
  // one may lie well away from that point.
  AddItem(first, (points.front().Position + points.back().Position) * 0.5f, view, look);
}

void EffectsPass::AddParticles(const Engine::ParticleDraw& particles, const FrameView& view, TextureCache& textures) {
  const std::span<const Engine::BillboardInstance> source = particles.Particles;
  if (source.empty()) return;
  const Look& look = LookOf(particles.Material.Get(), textures);
  const std::size_t first = _Instances.size();
  glm::vec3 sum{0};
  // Tinting happens here because the particle program gets no tint of its own, and because systems
  // with different tints can then share a batch.
  const auto add = [&](const Engine::BillboardInstance& p) {
    _Instances.push_back({p.Position, p.Size, p.Color * look.Tint});
    sum += p.Position;
  };
  // Opaque particles are sorted out by the depth test and additive ones sum to the same result in
  // any order, so only alpha blending pays for the sort.
  if (look.Blend == BlendMode::Alpha) {
    // Blended over each other, so far ones first; ties keep the system's own order.
    _Depths.clear();
    for (std::size_t i = 0; i < source.size(); ++i) {
      const glm::vec3 toCamera = source[i].Position - view.CameraPosition;
      _Depths.push_back({glm::dot(toCamera, toCamera), static_cast<std::uint32_t>(i)});
    }
    // Sorts small index records instead of the particles. Squared distances 4, 9 and 1 give the
    // order 1, 0, 2. The index tie-break matters because std::sort is not stable, and equal
    // particles could otherwise swap between frames and flicker.
    std::sort(_Depths.begin(), _Depths.end(), [](const Depth& a, const Depth& b) {
      return a.DistanceSquared != b.DistanceSquared ? a.DistanceSquared > b.DistanceSquared : a.Index < b.Index;
    });
    for (const Depth& d : _Depths) add(source[d.Index]);
  } else {
    for (const Engine::BillboardInstance& p : source) add(p);
  }
  // Other items are ordered against the system as a whole, by the mean position of its particles,
  // so nothing is ever drawn between two particles of one system. The early return above keeps
  // this division from being by zero.
  const glm::vec3 toCentre = sum / static_cast<float>(source.size()) - view.CameraPosition;
  _Items.push_back({glm::dot(toCentre, toCentre), static_cast<std::uint32_t>(first),
                    static_cast<std::uint32_t>(source.size()), look.Blend, look.Texture, true});
}

bool EffectsPass::AddText(const Engine::TextDraw& text, const FrameView& view) {
  const GLuint atlas = FontTexture();
  if (atlas == 0) return false;
  const ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  if (!font || font->FontSize <= 0) return false;
  // A 16-pixel font and a Size of 0.4 give 0.025 m per pixel.
  const float scale = text.Size / font->FontSize;  // m per atlas pixel
  float width = 0;
  // A first pass measures the line so that the second can start half its width to the left. Going
  // through unsigned char keeps bytes above 127 from turning into huge glyph codes by sign
  // extension.
  for (const char c : text.Text) {
    if (const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(c))))
      width += g->AdvanceX;
  }
  float x = -width * 0.5f;
  const float top = font->FontSize * 0.5f;  // the line is centred on Position
  const std::size_t first = _Built.size();
  for (const char c : text.Text) {
    const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(c)));
    if (!g) continue;
    // Reads the pen position x by reference, so it follows the advance below. Glyph y grows
    // downwards, hence top - gy: with a 16-pixel font, gy 0 lands at +8 and gy 16 at -8 before
    // scaling.
    const auto at = [&](float gx, float gy) {
      return text.Position + text.Rotation * (glm::vec3(x + gx, top - gy, 0) * scale);
    };
    // Blank glyphs such as the space get no quad but still move the pen.
    if (g->Visible) {
      const glm::vec3 corners[4] = {at(g->X0, g->Y1), at(g->X1, g->Y1), at(g->X1, g->Y0), at(g->X0, g->Y0)};
      const glm::vec3 shapes[4] = {
          {g->U0, g->V1, Textured}, {g->U1, g->V1, Textured}, {g->U1, g->V0, Textured}, {g->U0, g->V0, Textured}};
      AddQuad(corners, shapes, text.Color, text.Color);
    }
    x += g->AdvanceX;
  }
  // The default look already has the alpha blending text needs; the colour is in the vertices, so
  // the tint is not used.
  Look look;
  look.Texture = atlas;
  AddItem(first, text.Position, view, look);
  return true;
}

void EffectsPass::Order() {
  // Opaque, then alpha far to near, then additive; ties keep submission order.
  std::sort(_Items.begin(), _Items.end(), [](const Item& a, const Item& b) {
    // Compares the enumerators' own values, so their declared order decides the drawing order. The
    // early exits in DrawOpaque and DrawBlended depend on it too.
    if (a.Blend != b.Blend) return a.Blend < b.Blend;
    if (a.Blend == BlendMode::Alpha) {
      if (a.DistanceSquared != b.DistanceSquared) return a.DistanceSquared > b.DistanceSquared;
    } else if (a.Texture != b.Texture) {
      return a.Texture < b.Texture;  // order does not show there, so group for fewer batches
    }
    if (a.Instanced != b.Instanced) return a.Instanced < b.Instanced;
    // First counts vertices or instances in submission order, which is what makes ties repeatable
    // under an unstable sort.
    return a.First < b.First;
  });
  for (const Item& item : _Items) {
    // Particles stay in their instance buffer; the rest is copied into drawing order.
    const auto first = static_cast<GLint>(item.Instanced ? item.First : _Ordered.size());
    if (!item.Instanced) {
      _Ordered.insert(_Ordered.end(), _Built.begin() + item.First, _Built.begin() + item.First + item.Count);
    }
    const auto count = static_cast<GLsizei>(item.Count);
    Batch* last = _Batches.empty() ? nullptr : &_Batches.back();
    // Joins a run only when it continues the previous one exactly. Built items of 6 and 12
    // vertices land at 0 and 6 and become one batch of 18; particle systems at 100 and then 0 stay
    // apart, since their instances are not moved.
    if (last && last->Blend == item.Blend && last->Texture == item.Texture && last->Instanced == item.Instanced &&
        last->First + last->Count == first) {
      last->Count += count;
    } else {
      _Batches.push_back({item.Blend, item.Texture, first, count, item.Instanced});
    }
  }
}

void EffectsPass::Upload() {
  glBindBuffer(GL_ARRAY_BUFFER, _VertexBuffer);
  // Orphan the old storage so the driver need not wait for last frame's draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_Ordered.size() * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_Ordered.size() * sizeof(Vertex)), _Ordered.data());
  // Without particles no instanced batch exists, so the old instance storage is never read.
  if (_Instances.empty()) return;
  const auto bytes = static_cast<GLsizeiptr>(_Instances.size() * sizeof(Engine::BillboardInstance));
  glBindBuffer(GL_ARRAY_BUFFER, _InstanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, _Instances.data());
}

int EffectsPass::Prepare(const Engine::RenderWorld& world, const FrameView& view, TextureCache& textures) {
  // Cleared before the checks that can return early, so a frame with nothing to show cannot redraw
  // the last one's batches. The vectors keep their capacity.
  _Built.clear();
  _Ordered.clear();
  _Items.clear();
  _Batches.clear();
  _Instances.clear();
  // A material may have changed since the last frame, so its look is found afresh. Null here pairs
  // with the default look, which is the right answer for a draw without a material.
  _LastMaterial = nullptr;
  _LastLook = {};
  if (!_Program.Valid() || !_ParticleProgram.Valid()) return 0;
  AddBillboards(world.Billboards(), view, textures);
  for (const Engine::ParticleDraw& particles : world.Particles()) AddParticles(particles, view, textures);
  for (const Engine::RibbonDraw& ribbon : world.Ribbons()) AddRibbon(ribbon, view, textures);
  for (const Engine::TextDraw& text : world.Texts()) {
    // AddText fails only for want of a font or atlas, which would stop the remaining texts just
    // the same.
    if (!AddText(text, view)) break;
  }
  if (_Items.empty()) return 0;
  Order();
  Upload();
  return static_cast<int>(_Ordered.size() / 6 + _Instances.size());
}

void EffectsPass::Begin(const FrameView& view, const Atmosphere& atmosphere) {
  // Set writes to the program in use, so Use must come first. Only particles need the camera axes
  // here; other quads had them applied on the CPU.
  _ParticleProgram.Use();
  _ParticleProgram.Set("uCameraRight", view.CameraRight);
  _ParticleProgram.Set("uCameraUp", view.CameraUp);
  // The effects program is left in use, as DrawBatches expects.
  for (GlProgram* program : {&_ParticleProgram, &_Program}) {
    program->Use();
    atmosphere.Apply(*program);
    program->Set("uViewProjection", view.ViewProjection);
    program->Set("uCameraPosition", view.CameraPosition);
    program->Set("uTexture", 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  // Ribbons and text can be seen from behind, where culling would drop them.
  glDisable(GL_CULL_FACE);
  glBindVertexArray(_VertexArray);
}

void EffectsPass::DrawBatches(BlendMode blend) {
  // Uniforms belong to one program, so both get them. _Program comes last to match `instanced`
  // starting as false.
  for (GlProgram* program : {&_ParticleProgram, &_Program}) {
    program->Use();
    program->Set("uCutout", blend == BlendMode::Opaque ? 1 : 0);
    program->Set("uAdditive", blend == BlendMode::Additive ? 1 : 0);
  }
  bool instanced = false;  // the effects program and its vertices are bound
  for (const Batch& batch : _Batches) {
    if (batch.Blend != blend) continue;
    if (batch.Instanced != instanced) {
      instanced = batch.Instanced;
      (instanced ? _ParticleProgram : _Program).Use();
      glBindVertexArray(instanced ? _ParticleArray : _VertexArray);
    }
    glBindTexture(GL_TEXTURE_2D, batch.Texture);
    if (batch.Instanced) {
      DrawInstanced(batch);
    } else {
      glDrawArrays(GL_TRIANGLES, batch.First, batch.Count);
    }
  }
  // Restores the state the next call assumes; DrawBlended calls this twice after one Begin.
  if (instanced) {
    _Program.Use();
    glBindVertexArray(_VertexArray);
  }
}

// GL 3.3 has no base instance, so the attributes are pointed at the batch's first particle.
void EffectsPass::DrawInstanced(const Batch& batch) {
  using Instance = Engine::BillboardInstance;
  const std::size_t base = static_cast<std::size_t>(batch.First) * sizeof(Instance);
  const auto at = [base](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
  // The pointers below take their buffer from this binding, and their byte offsets make instance 0
  // of the draw the batch's first particle.
  glBindBuffer(GL_ARRAY_BUFFER, _InstanceBuffer);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, Position)));
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, Size)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, Color)));
  _ParticleProgram.Set("uKind", batch.Texture ? Textured : Disc);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, batch.Count);
}

void EffectsPass::DrawOpaque(const FrameView& view, const Atmosphere& atmosphere) {
  // Batches are sorted by blend mode, so the first one tells whether any are opaque.
  if (_Batches.empty() || _Batches.front().Blend != BlendMode::Opaque) return;
  Begin(view, atmosphere);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  DrawBatches(BlendMode::Opaque);
  glBindVertexArray(0);
}

void EffectsPass::DrawBlended(const FrameView& view, const Atmosphere& atmosphere) {
  if (_Batches.empty() || _Batches.back().Blend == BlendMode::Opaque) return;
  Begin(view, atmosphere);
  glEnable(GL_BLEND);
  // Blended quads still hide behind solid things but must not hide each other, so they leave depth
  // alone.
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawBatches(BlendMode::Alpha);
  // Adds to what is there instead of covering it: 0.5 at alpha 0.5 over 0.4 gives 0.65, where the
  // alpha blend above gives 0.45.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  DrawBatches(BlendMode::Additive);
  glBindVertexArray(0);
  // Clearing the depth buffer obeys this mask too, so leaving it off would stop later depth
  // clears.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace EngineBackends
