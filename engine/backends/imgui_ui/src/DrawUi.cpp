/*
 * Paints the scene's UI widgets into an ImGui draw list. DrawUi passes the screen size to the UI
 * event system, which calls back with each visited rectangle and its frame; DrawWidget then draws
 * that object's enabled images, texts and sliders in component order, so a later one covers an
 * earlier one. Filled shapes are fractions of a local rectangle that OnScreen turns into screen
 * points and FillFan fills, so rotation and scale come from the frame. Text instead stays upright
 * in the screen-aligned box around the widget's corners.
 */
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "Engine/Core/MathUtil.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/FillShape.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/UiEventSystem.h"
#include "EngineBackends/ImGuiUi.h"

namespace EngineBackends {

namespace {

using Engine::UiFrame;

ImU32 ToColour(const glm::vec4& rgba) {
  const glm::vec4 c = glm::clamp(rgba, glm::vec4(0), glm::vec4(1));
  // A NaN or infinite alpha becomes 0, which makes FillFan skip the shape, while a finite alpha of
  // 1.7 is clamped to 1.
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::isfinite(rgba.a) ? c.a : 0.0f));
}

// A triangle fan about the first point, written straight into the list: no anti-aliased
// fringe, so the halves of a partly filled gauge meet without a seam.
void FillFan(ImDrawList& list, const std::vector<glm::vec2>& screenPoints, ImU32 colour) {
  if (screenPoints.size() < 3 || (colour & IM_COL32_A_MASK) == 0) return;
  if (!std::all_of(screenPoints.begin(), screenPoints.end(), [](const glm::vec2& p) { return Engine::IsFinite(p); })) return;
  const int count = static_cast<int>(screenPoints.size());
  // The reserved counts must match the writes below exactly: a quad has 4 vertices and (4 - 2) * 3
  // = 6 indices.
  list.PrimReserve((count - 2) * 3, count);
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  // Read after PrimReserve, which may restart the numbering when 16-bit indices run out, and
  // before PrimWriteVtx, which advances it.
  const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  for (const glm::vec2& p : screenPoints) list.PrimWriteVtx(ImVec2(p.x, p.y), uv, colour);
  // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4, so an outline fills properly only if
  // all of it can be seen from its first point.
  for (int i = 1; i + 1 < count; ++i) {
    list.PrimWriteIdx(base);
    list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
}

// Fractions of a local rectangle to screen points.
std::vector<glm::vec2> OnScreen(const UiFrame& frame, const Engine::UiRect& local,
                                const std::vector<glm::vec2>& fractions) {
  std::vector<glm::vec2> out;
  out.reserve(fractions.size());
  for (const glm::vec2& f : fractions) out.push_back(frame.ToScreenPoint(local.Min + f * local.Size()));
  return out;
}

// White leaves colours as they are when multiplied, so an object without an enabled Selectable is
// drawn untinted.
glm::vec4 StateTint(const Engine::SceneObject& object) {
  const auto* selectable = object.GetComponent<Engine::Selectable>();
  return selectable && selectable->Enabled() ? selectable->TintColor() : glm::vec4(1);
}

void DrawImage(ImDrawList& list, const Engine::Image& image, const UiFrame& frame, const glm::vec4& tint) {
  FillFan(list, OnScreen(frame, frame.Rect, Engine::FillShape(image)), ToColour(image.Color * tint));
}

void DrawText(ImDrawList& list, const Engine::Text& text, const UiFrame& frame, const glm::vec4& tint) {
  if (text.Text.empty()) return;
  // Screen px per local unit along the widget's up axis: canvas scale times widget scale.
  const float unit = glm::length(glm::vec2(frame.ToScreen[1]));
  const float size = static_cast<float>(std::clamp(text.FontSize, 1, 1000)) * unit;
  if (!std::isfinite(size) || size < 1) return;
  const auto corners = frame.ScreenCorners();
  glm::vec2 lo = corners[0], hi = corners[0];
  for (const glm::vec2& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  if (!Engine::IsFinite(lo) || !Engine::IsFinite(hi)) return;
  ImFont* font = ImGui::GetFont();
  const glm::vec2 align = Engine::AlignmentFractions(text.Alignment);
  const std::string_view all = text.Text;
  // A trailing newline counts as one more, empty line: "A\n" takes the height of two.
  const auto lines = static_cast<float>(std::count(all.begin(), all.end(), '\n') + 1);
  // Screen y grows downwards, so an align.y of 1 means the top. In a box from y 50 to 150, two
  // lines of 20 leave 60 free: 1 starts at 50, 0.5 at 80 and 0 at 110.
  float y = lo.y + (hi.y - lo.y - lines * size) * (1 - align.y);
  const ImU32 colour = ToColour(text.Color * tint);
  for (std::size_t start = 0; start <= all.size();) {
    // The last line has no newline; the min turns npos into the text's end, and start then passes
    // all.size() and ends the loop.
    const std::size_t end = std::min(all.find('\n', start), all.size());
    const char* first = all.data() + start;
    const char* last = all.data() + end;
    const float width = font->CalcTextSizeA(size, 1e9f, 0, first, last).x;
    list.AddText(font, size, ImVec2(lo.x + (hi.x - lo.x - width) * align.x, y), colour, first, last);
    y += size;
    start = end + 1;
  }
}

// The part up to the value in FillColor, then a handle across the track at the value.
void DrawSlider(ImDrawList& list, const Engine::Slider& slider, const UiFrame& frame) {
  const bool vertical = slider.Direction == Engine::SliderDirection::BottomToTop ||
                        slider.Direction == Engine::SliderDirection::TopToBottom;
  const bool reversed = slider.Direction == Engine::SliderDirection::RightToLeft ||
                        slider.Direction == Engine::SliderDirection::TopToBottom;
  const int along = vertical ? 1 : 0;
  const int across = 1 - along;
  // t runs from the rectangle's Min whatever the direction. Right to left at value 0.25 it is
  // 0.75, so on a track from 0 to 200 the fill covers 150 to 200.
  const float t = reversed ? 1 - slider.NormalizedValue() : slider.NormalizedValue();
  Engine::UiRect fill = frame.Rect;
  if (reversed) {
    fill.Min[along] = frame.Rect.Min[along] + t * frame.Rect.Size()[along];
  } else {
    fill.Max[along] = frame.Rect.Min[along] + t * frame.Rect.Size()[along];
  }
  const std::vector<glm::vec2> quad{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  FillFan(list, OnScreen(frame, fill, quad), ToColour(slider.FillColor));
  const float thickness = frame.Rect.Size()[across];
  const float at = frame.Rect.Min[along] + t * frame.Rect.Size()[along];
  Engine::UiRect handle = frame.Rect;
  // A track 20 thick gets a handle 14 long and 26 across; at either end of the range half its
  // length sticks out past the track.
  handle.Min[along] = at - thickness * 0.35f;
  handle.Max[along] = at + thickness * 0.35f;
  handle.Min[across] -= thickness * 0.15f;
  handle.Max[across] += thickness * 0.15f;
  FillFan(list, OnScreen(frame, handle, quad), ToColour(slider.TintColor()));
}

void DrawWidget(ImDrawList& list, const Engine::RectTransform& rect, const UiFrame& frame) {
  const Engine::SceneObject& object = rect.GetSceneObject();
  const glm::vec4 tint = StateTint(object);
  for (const auto& component : object.Components()) {
    if (!component->Enabled()) continue;
    if (const auto* image = dynamic_cast<const Engine::Image*>(component.get())) DrawImage(list, *image, frame, tint);
    if (const auto* text = dynamic_cast<const Engine::Text*>(component.get())) DrawText(list, *text, frame, tint);
    if (const auto* slider = dynamic_cast<const Engine::Slider*>(component.get())) DrawSlider(list, *slider, frame);
  }
}

}  // namespace

void DrawUi(Engine::Scene& scene, ImDrawList& drawList, glm::vec2 screenSizePixels) {
  // Written as a negated test so that a NaN size is turned away too.
  if (!(screenSizePixels.x >= 1 && screenSizePixels.y >= 1)) return;
  Engine::UiEventSystem& ui = scene.GetRuntime().Ui();
  ui.SetScreenSize(screenSizePixels);
  ui.VisitWidgets([&](Engine::RectTransform& rect, const UiFrame& frame) { DrawWidget(drawList, rect, frame); });
}

}  // namespace EngineBackends
