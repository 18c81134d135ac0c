#include "EffectsPass.h"

#include <cstddef>
#include <cstdint>

#include <glm/geometric.hpp>
#include <imgui.h>

#include "Shaders.h"

namespace EngineBackends {

namespace {

constexpr float Strip = 0;
constexpr float Disc = 1;
constexpr float Glyph = 2;

// The GL texture of ImGui's font atlas, 0 before the ImGui backend made it.
GLuint FontTexture() {
  if (!ImGui::GetCurrentContext()) return 0;
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.Fonts || !io.Fonts->IsBuilt()) return 0;
  return static_cast<GLuint>(reinterpret_cast<std::intptr_t>(io.Fonts->TexID));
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

// Corners in order: start-left, start-right, end-right, end-left; `from` colours the start.
void EffectsPass::AddQuad(const glm::vec3 (&corners)[4], const glm::vec3 (&shapes)[4], const glm::vec4& from,
                          const glm::vec4& to) {
  const glm::vec4 colors[4] = {from, from, to, to};
  for (int i : {0, 1, 2, 0, 2, 3}) _Vertices.push_back({corners[i], shapes[i], colors[i]});
}

void EffectsPass::AddBillboards(std::span<const Engine::BillboardDraw> billboards, const FrameView& view) {
  for (const Engine::BillboardDraw& b : billboards) {
    const glm::vec3 right = view.CameraRight * (b.Size * 0.5f);
    const glm::vec3 up = view.CameraUp * (b.Size * 0.5f);
    const glm::vec3 corners[4] = {b.Position - right - up, b.Position + right - up, b.Position + right + up,
                                  b.Position - right + up};
    const glm::vec3 shapes[4] = {{0, 0, Disc}, {1, 0, Disc}, {1, 1, Disc}, {0, 1, Disc}};
    AddQuad(corners, shapes, b.Color, b.Color);
  }
}

void EffectsPass::AddRibbon(const Engine::RibbonDraw& ribbon, const FrameView& view) {
  const std::size_t n = ribbon.Points.size();
  // Each point's half-width offset lies across the strip and across the view, so it faces the camera.
  std::vector<glm::vec3> sides(n);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3 along = ribbon.Points[std::min(i + 1, n - 1)] - ribbon.Points[i == 0 ? 0 : i - 1];
    glm::vec3 side = glm::cross(along, ribbon.Points[i] - view.CameraPosition);
    const float length = glm::length(side);
    side = length > 1e-6f ? side / length : view.CameraRight;
    sides[i] = side * (ribbon.Widths[i] * 0.5f);
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const float u0 = static_cast<float>(i) / static_cast<float>(n - 1);
    const float u1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
    const glm::vec3 corners[4] = {ribbon.Points[i] - sides[i], ribbon.Points[i] + sides[i],
                                  ribbon.Points[i + 1] + sides[i + 1], ribbon.Points[i + 1] - sides[i + 1]};
    const glm::vec3 shapes[4] = {{u0, 0, Strip}, {u0, 1, Strip}, {u1, 1, Strip}, {u1, 0, Strip}};
    AddQuad(corners, shapes, ribbon.Colors[i], ribbon.Colors[i + 1]);
  }
}

bool EffectsPass::AddText(const Engine::TextDraw& text) {
  if (FontTexture() == 0) return false;
  const ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  if (!font || font->FontSize <= 0) return false;
  const float scale = text.Size / font->FontSize;  // m per atlas pixel
  float width = 0;
  for (const char c : text.Text) {
    if (const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(c)))) width += g->AdvanceX;
  }
  float x = -width * 0.5f;
  const float top = font->FontSize * 0.5f;  // the line is centred on Position
  for (const char c : text.Text) {
    const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(c)));
    if (!g) continue;
    const auto at = [&](float gx, float gy) { return text.Position + text.Rotation * (glm::vec3(x + gx, top - gy, 0) * scale); };
    if (g->Visible) {
      const glm::vec3 corners[4] = {at(g->X0, g->Y1), at(g->X1, g->Y1), at(g->X1, g->Y0), at(g->X0, g->Y0)};
      const glm::vec3 shapes[4] = {{g->U0, g->V1, Glyph}, {g->U1, g->V1, Glyph}, {g->U1, g->V0, Glyph}, {g->U0, g->V0, Glyph}};
      AddQuad(corners, shapes, text.Color, text.Color);
    }
    x += g->AdvanceX;
  }
  return true;
}

void EffectsPass::Upload() {
  glBindBuffer(GL_ARRAY_BUFFER, _VertexBuffer);
  // Orphan the old storage so the driver need not wait for last frame's draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_Vertices.size() * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_Vertices.size() * sizeof(Vertex)), _Vertices.data());
}

int EffectsPass::Render(const Engine::RenderWorld& world, const FrameView& view, const Atmosphere& atmosphere) {
  if (!_Program.Valid()) return 0;
  _Vertices.clear();
  AddBillboards(world.Billboards(), view);
  for (const Engine::RibbonDraw& ribbon : world.Ribbons()) AddRibbon(ribbon, view);
  for (const Engine::TextDraw& text : world.Texts()) {
    if (!AddText(text)) break;
  }
  if (_Vertices.empty()) return 0;
  Upload();
  _Program.Use();
  atmosphere.Apply(_Program);
  _Program.Set("uViewProjection", view.ViewProjection);
  _Program.Set("uCameraPosition", view.CameraPosition);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, FontTexture());
  _Program.Set("uFont", 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(_VertexArray);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_Vertices.size()));
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  return static_cast<int>(_Vertices.size() / 6);
}

}  // namespace EngineBackends
