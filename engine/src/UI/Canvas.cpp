/*
 * Gives a UI tree its units: how many screen pixels one canvas unit covers, and the frame that
 * rects below are laid out in. Enabling corrects the fields and joins the UI event system,
 * disabling leaves it. Scale is worked out from the current screen size on each call, and Size and
 * Frame build on it.
 */
#include "Engine/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/UiEventSystem.h"
#include "UiChecks.h"

namespace Engine {

namespace {
constexpr float MaxScale = 1e4f;
}

void Canvas::Reflect(FieldVisitor& v) {
  v.Visit("ScaleMode", ScaleMode);
  v.Visit("ReferenceResolution", ReferenceResolution);
  v.Visit("MatchWidthOrHeight", MatchWidthOrHeight);
  v.Visit("ScaleFactor", ScaleFactor);
  v.Visit("SortOrder", SortOrder);
}

void Canvas::OnEnable() {
  std::string issues;
  ReferenceResolution = UiChecks::Clamped2(ReferenceResolution, 1, 1e6f, "ReferenceResolution", issues);
  MatchWidthOrHeight = UiChecks::Clamped(MatchWidthOrHeight, 0.0f, 1.0f, "MatchWidthOrHeight", issues);
  ScaleFactor = UiChecks::Clamped(ScaleFactor, 1e-4f, MaxScale, "ScaleFactor", issues);
  if (!issues.empty()) Log::Error("Canvas on \"{}\": {}", GetSceneObject().Name, issues);
  GetScene().GetRuntime().Ui().AddCanvas(*this);
}

void Canvas::OnDisable() { GetScene().GetRuntime().Ui().RemoveCanvas(*this); }

glm::vec2 Canvas::ScreenSize() const { return GetScene().GetRuntime().Ui().ScreenSize(); }

float Canvas::Scale() const {
  if (ScaleMode == CanvasScaleMode::ConstantPixelSize) {
    return std::isfinite(ScaleFactor) ? std::clamp(ScaleFactor, 1e-4f, MaxScale) : 1.0f;
  }
  const glm::vec2 screen = ScreenSize();
  // The fields can be changed after OnEnable has checked them, so the limits are applied again
  // here.
  const auto reference = [](float r) { return std::isfinite(r) ? std::clamp(r, 1.0f, 1e6f) : 1.0f; };
  const float match = std::isfinite(MatchWidthOrHeight) ? std::clamp(MatchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
  // Blending the logarithms keeps a screen twice as wide and half as tall at scale 1.
  const float logWidth = std::log2(screen.x / reference(ReferenceResolution.x));
  const float logHeight = std::log2(screen.y / reference(ReferenceResolution.y));
  // With reference 800×600, screen 1600×600 and match 0.5, the logarithms 1 and 0 blend to 0.5, a
  // scale of about 1.41; match 0 gives 2 and match 1 gives 1.
  return std::clamp(std::exp2(logWidth + (logHeight - logWidth) * match), 1e-4f, MaxScale);
}

glm::vec2 Canvas::Size() const { return ScreenSize() / Scale(); }

bool Canvas::IsRoot() const {
  // The search starts at the parent so that this canvas does not find itself.
  const Transform* parent = GetTransform().Parent();
  return !parent || !parent->GetSceneObject().GetComponentInParent<Canvas>(true);
}

UiFrame Canvas::Frame() const {
  const float scale = Scale();
  const glm::vec2 screen = ScreenSize();
  UiFrame frame;
  // Canvas units run y up from the bottom-left; screen px run y down from the top-left.
  frame.ToScreen = glm::mat3(glm::vec3(scale, 0, 0), glm::vec3(0, -scale, 0), glm::vec3(0, screen.y, 1));
  // At scale 2 a 1080 px high screen is 540 units high, and y = 540 maps to pixel row 0.
  frame.Rect = {glm::vec2(0), screen / scale};
  return frame;
}

}  // namespace Engine
