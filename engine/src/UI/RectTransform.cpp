/*
 * Lays out UI rects against their parents and maps points between them and the screen. A frame
 * pairs a rect in local units with a matrix to screen pixels. Frame climbs to the nearest ancestor
 * with a root canvas or a rect, and FrameIn applies anchors, pivot, rotation and scale on the way
 * back down. Nothing is cached, so each query repeats the climb and sees current values.
 */
#include "Engine/UI/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/UiEventSystem.h"
#include "UiChecks.h"

namespace Engine {

// ---- frames ----

glm::vec2 UiFrame::ToScreenPoint(glm::vec2 local) const {
  const glm::vec3 p = ToScreen * glm::vec3(local, 1);
  return {p.x, p.y};
}

glm::vec2 UiFrame::ToLocalPoint(glm::vec2 screen) const {
  const float det = glm::determinant(ToScreen);
  // A frame flattened by a zero scale has no inverse. NaN says so, where a finite point could pass
  // for a real one.
  if (!std::isfinite(det) || std::abs(det) < 1e-12f) return glm::vec2(std::numeric_limits<float>::quiet_NaN());
  const glm::vec3 p = glm::inverse(ToScreen) * glm::vec3(screen, 1);
  return {p.x, p.y};
}

std::array<glm::vec2, 4> UiFrame::ScreenCorners() const {
  // Goes round the rect from its local minimum corner, so neighbours in the array share an edge.
  return {ToScreenPoint(Rect.Min), ToScreenPoint({Rect.Min.x, Rect.Max.y}), ToScreenPoint(Rect.Max),
          ToScreenPoint({Rect.Max.x, Rect.Min.y})};
}

// Tested in local space, where the rect stays upright even if it is turned on screen.
bool UiFrame::ContainsScreenPoint(glm::vec2 screen) const { return Rect.Contains(ToLocalPoint(screen)); }

// ---- rect transform ----

void RectTransform::Reflect(FieldVisitor& v) {
  v.Visit("AnchorMin", AnchorMin);
  v.Visit("AnchorMax", AnchorMax);
  v.Visit("Pivot", Pivot);
  v.Visit("AnchoredPosition", AnchoredPosition);
  v.Visit("AnchoredPositionZ", AnchoredPositionZ);
  v.Visit("SizeDelta", SizeDelta);
}

void RectTransform::OnEnable() {
  std::string issues;
  AnchorMin = UiChecks::Clamped2(AnchorMin, 0, 1, "AnchorMin", issues);
  AnchorMax = UiChecks::Clamped2(AnchorMax, 0, 1, "AnchorMax", issues);
  Pivot = UiChecks::Finite2(Pivot, glm::vec2(0.5f), "Pivot", issues);
  AnchoredPosition = UiChecks::Finite2(AnchoredPosition, glm::vec2(0), "AnchoredPosition", issues);
  SizeDelta = UiChecks::Finite2(SizeDelta, glm::vec2(100), "SizeDelta", issues);
  AnchoredPositionZ = UiChecks::Finite(AnchoredPositionZ, 0, "AnchoredPositionZ", issues);
  if (!issues.empty()) Log::Error("RectTransform on \"{}\": {}", GetSceneObject().Name, issues);
}

// In an 800×600 parent with its minimum at 0, anchors (0, 0) to (1, 0), SizeDelta (-20, 50), pivot
// (0.5, 0.5) and AnchoredPosition (0, 25) give span (800, 0), size (780, 50) and the pivot at
// (400, 25).
UiFrame RectTransform::FrameIn(const UiFrame& parent) const {
  const glm::vec2 parentSize = parent.Rect.Size();
  const glm::vec2 anchorMinPos = parent.Rect.Min + AnchorMin * parentSize;
  const glm::vec2 span = (AnchorMax - AnchorMin) * parentSize;
  // A negative SizeDelta larger than the span would turn the rect inside out, so the size stops at
  // 0.
  const glm::vec2 size = glm::max(span + SizeDelta, glm::vec2(0));
  const glm::vec2 pivotPos = anchorMinPos + span * Pivot + AnchoredPosition;

  // The rotation's and scale's effect in the canvas plane: the x and y columns seen along z.
  const Transform& t = GetTransform();
  const glm::mat3 turn = glm::mat3_cast(t.LocalRotation());
  const glm::vec2 xAxis = glm::vec2(turn[0]) * t.LocalScale().x;
  const glm::vec2 yAxis = glm::vec2(turn[1]) * t.LocalScale().y;
  const glm::mat3 local(glm::vec3(xAxis, 0), glm::vec3(yAxis, 0), glm::vec3(pivotPos, 1));

  UiFrame frame;
  frame.ToScreen = parent.ToScreen * local;
  // The local origin is the pivot, so rotation and scale act about it; children measure from
  // Rect.Min, not from 0.
  frame.Rect = {-Pivot * size, (glm::vec2(1) - Pivot) * size};
  return frame;
}

UiFrame RectTransform::ParentFrame() const {
  // Ancestors with neither component are passed over, and their own transforms have no effect on
  // the layout.
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
    const SceneObject& o = t->GetSceneObject();
    // The canvas is checked first because one object can hold both; a nested canvas is not a root
    // and counts through its rect.
    if (const Canvas* canvas = o.GetComponent<Canvas>(); canvas && canvas->IsRoot()) return canvas->Frame();
    if (const RectTransform* rect = o.GetComponent<RectTransform>()) return rect->Frame();
  }
  // Without a root canvas or rect above, one unit is one pixel, with y still up from the
  // bottom-left.
  const glm::vec2 screen = GetScene().GetRuntime().Ui().ScreenSize();
  UiFrame frame;
  frame.ToScreen = glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, screen.y, 1));
  frame.Rect = {glm::vec2(0), screen};
  return frame;
}

UiFrame RectTransform::Frame() const {
  // On a root canvas the screen decides the frame, and the rect's own anchors and size are
  // ignored.
  if (const Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->IsRoot()) return canvas->Frame();
  return FrameIn(ParentFrame());
}

std::array<glm::vec2, 4> RectTransform::ScreenCorners() const { return Frame().ScreenCorners(); }

// The upright box around the corners in pixels, larger than the rect itself when that is turned.
// As screen y runs down, Min is the top-left.
UiRect RectTransform::ScreenRect() const {
  const auto corners = ScreenCorners();
  UiRect bounds{corners[0], corners[0]};
  for (const glm::vec2& c : corners) {
    bounds.Min = glm::min(bounds.Min, c);
    bounds.Max = glm::max(bounds.Max, c);
  }
  return bounds;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
  return Frame().ContainsScreenPoint(screenPoint);
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screenPoint) const { return Frame().ToLocalPoint(screenPoint); }

Canvas* RectTransform::GetCanvas() const { return GetComponentInParent<Canvas>(true); }

}  // namespace Engine
