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

constexpr float Strip = 0;
constexpr float Disc = 1;
constexpr float Textured = 2;

// The GL texture of ImGui's font atlas, 0 before the ImGui backend made it.
GLuint FontTexture() {
  if (!ImGui::GetCurrentContext()) return 0;
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.Fonts || !io.Fonts->IsBuilt()) return 0;
  return static_cast<GLuint>(reinterpret_cast<std::intptr_t>(io.Fonts->TexID));
}

// Half-width offset of a ribbon's point across the strip and across the view, so it faces the camera.
glm::vec3 SideOf(std::span<const Engine::RibbonPoint> points, std::size_t i, const FrameView& view) {
  const std::size_t n = points.size();
  const glm::vec3 along = points[std::min(i + 1, n - 1)].Position - points[i == 0 ? 0 : i - 1].Position;
  const glm::vec3 side = glm::cross(along, points[i].Position - view.CameraPosition);
  const float length = glm::length(side);
  return (length > 1e-6f ? side / length : view.CameraRight) * (points[i].Width * 0.5f);
}

}  // namespace

EffectsPass::~EffectsPass() {
  if (_VertexArray) glDeleteVertexArrays(1, &_VertexArray);
  if (_VertexBuffer) glDeleteBuffers(1, &_VertexBuffer);
}

bool EffectsPass::Initialise() {
  if (!_Program.Build("effects", Shaders::EffectsVertex(), Shaders::EffectsFragment())) return false;
  glGenVertexArrays(1, &_VertexArray);
  glGenBuffers(1, &_VertexBuffer);
  glBindVertexArray(_VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, _VertexBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Shape)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Color)));
  glBindVertexArray(0);
  return true;
}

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
  for (int i : {0, 1, 2, 0, 2, 3}) _Built.push_back({corners[i], shapes[i], colors[i]});
}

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
  if (n < 2) return;
  const Look& look = LookOf(ribbon.Material.Get(), textures);
  const float kind = look.Texture ? Textured : Strip;
  float total = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) total += glm::distance(points[i].Position, points[i + 1].Position);
  // v runs along the strip: tiled from the ribbon's start, or stretched once over it.
  const float scale = ribbon.TileLength > 0 ? 1 / ribbon.TileLength : (total > 0 ? 1 / total : 0);
  const float start = ribbon.TileLength > 0 ? ribbon.TileStart * scale : 0;
  const std::size_t first = _Built.size();
  glm::vec3 side = SideOf(points, 0, view);
  float v = start;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const glm::vec3 nextSide = SideOf(points, i + 1, view);
    const float nextV = v + glm::distance(points[i].Position, points[i + 1].Position) * scale;
    const glm::vec3 corners[4] = {points[i].Position - side, points[i].Position + side,
                                  points[i + 1].Position + nextSide, points[i + 1].Position - nextSide};
    const glm::vec3 shapes[4] = {{0, v, kind}, {1, v, kind}, {1, nextV, kind}, {0, nextV, kind}};
    AddQuad(corners, shapes, points[i].Color * look.Tint, points[i + 1].Color * look.Tint);
    side = nextSide;
    v = nextV;
  }
  AddItem(first, (points.front().Position + points.back().Position) * 0.5f, view, look);
}

bool EffectsPass::AddText(const Engine::TextDraw& text, const FrameView& view) {
  const GLuint atlas = FontTexture();
  if (atlas == 0) return false;
  const ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  if (!font || font->FontSize <= 0) return false;
  const float scale = text.Size / font->FontSize;  // m per atlas pixel
  float width = 0;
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
    const auto at = [&](float gx, float gy) {
      return text.Position + text.Rotation * (glm::vec3(x + gx, top - gy, 0) * scale);
    };
    if (g->Visible) {
      const glm::vec3 corners[4] = {at(g->X0, g->Y1), at(g->X1, g->Y1), at(g->X1, g->Y0), at(g->X0, g->Y0)};
      const glm::vec3 shapes[4] = {
          {g->U0, g->V1, Textured}, {g->U1, g->V1, Textured}, {g->U1, g->V0, Textured}, {g->U0, g->V0, Textured}};
      AddQuad(corners, shapes, text.Color, text.Color);
    }
    x += g->AdvanceX;
  }
  Look look;
  look.Texture = atlas;
  AddItem(first, text.Position, view, look);
  return true;
}

void EffectsPass::Order() {
  // Opaque, then alpha far to near, then additive; ties keep submission order.
  std::sort(_Items.begin(), _Items.end(), [](const Item& a, const Item& b) {
    if (a.Blend != b.Blend) return a.Blend < b.Blend;
    if (a.Blend == BlendMode::Alpha) {
      if (a.DistanceSquared != b.DistanceSquared) return a.DistanceSquared > b.DistanceSquared;
    } else if (a.Texture != b.Texture) {
      return a.Texture < b.Texture;  // order does not show there, so group for fewer batches
    }
    return a.First < b.First;
  });
  for (const Item& item : _Items) {
    const auto first = static_cast<GLint>(_Ordered.size());
    _Ordered.insert(_Ordered.end(), _Built.begin() + item.First, _Built.begin() + item.First + item.Count);
    const auto count = static_cast<GLsizei>(item.Count);
    if (!_Batches.empty() && _Batches.back().Blend == item.Blend && _Batches.back().Texture == item.Texture) {
      _Batches.back().Count += count;
    } else {
      _Batches.push_back({item.Blend, item.Texture, first, count});
    }
  }
}

void EffectsPass::Upload() {
  glBindBuffer(GL_ARRAY_BUFFER, _VertexBuffer);
  // Orphan the old storage so the driver need not wait for last frame's draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_Ordered.size() * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_Ordered.size() * sizeof(Vertex)), _Ordered.data());
}

int EffectsPass::Prepare(const Engine::RenderWorld& world, const FrameView& view, TextureCache& textures) {
  _Built.clear();
  _Ordered.clear();
  _Items.clear();
  _Batches.clear();
  _LastMaterial = nullptr;
  _LastLook = {};
  if (!_Program.Valid()) return 0;
  AddBillboards(world.Billboards(), view, textures);
  for (const Engine::RibbonDraw& ribbon : world.Ribbons()) AddRibbon(ribbon, view, textures);
  for (const Engine::TextDraw& text : world.Texts()) {
    if (!AddText(text, view)) break;
  }
  if (_Items.empty()) return 0;
  Order();
  Upload();
  return static_cast<int>(_Ordered.size() / 6);
}

void EffectsPass::Begin(const FrameView& view, const Atmosphere& atmosphere) {
  _Program.Use();
  atmosphere.Apply(_Program);
  _Program.Set("uViewProjection", view.ViewProjection);
  _Program.Set("uCameraPosition", view.CameraPosition);
  _Program.Set("uTexture", 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(_VertexArray);
}

void EffectsPass::DrawBatches(BlendMode blend) {
  _Program.Set("uCutout", blend == BlendMode::Opaque ? 1 : 0);
  _Program.Set("uAdditive", blend == BlendMode::Additive ? 1 : 0);
  for (const Batch& batch : _Batches) {
    if (batch.Blend != blend) continue;
    glBindTexture(GL_TEXTURE_2D, batch.Texture);
    glDrawArrays(GL_TRIANGLES, batch.First, batch.Count);
  }
}

void EffectsPass::DrawOpaque(const FrameView& view, const Atmosphere& atmosphere) {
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
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawBatches(BlendMode::Alpha);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  DrawBatches(BlendMode::Additive);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace EngineBackends
