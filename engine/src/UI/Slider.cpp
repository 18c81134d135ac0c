/*
 * Keeps a number between two limits and lets a pointer set it by position along the rect. A
 * pointer position becomes a fraction, the fraction becomes a value, and Set conforms that value,
 * stores it and raises OnValueChanged if it differs from the old one.
 */
#include "Engine/UI/Slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/RectTransform.h"
#include "UiChecks.h"

namespace Engine {

void Slider::Reflect(FieldVisitor& v) {
  Selectable::Reflect(v);
  v.Visit("Min", Min);
  v.Visit("Max", Max);
  v.Visit("WholeNumbers", WholeNumbers);
  v.Visit("Direction", Direction);
  v.Visit("FillColor", FillColor);
  v.Visit("Value", _Value);
}

void Slider::OnEnable() {
  std::string issues;
  Min = UiChecks::Finite(Min, 0, "Min", issues);
  Max = UiChecks::Finite(Max, 1, "Max", issues);
  if (Max < Min) {
    issues += fmt::format("{}Min {} and Max {} swapped", issues.empty() ? "" : "; ", Min, Max);
    std::swap(Min, Max);
  }
  if (!issues.empty()) Log::Error("Slider on \"{}\": {}", GetSceneObject().Name, issues);
  // The limits must be repaired first, because the stored value is conformed to them here.
  // Listeners are not told of this correction.
  Set(std::isfinite(_Value) ? _Value : Min, false);
}

bool Slider::Conform(float value, float& out) const {
  if (!std::isfinite(value)) return false;
  const float lo = std::min(Min, Max);
  const float hi = std::max(Min, Max);
  out = std::clamp(value, lo, hi);
  // Rounding can leave the range, hence the second clamp: with limits 0.5 and 3.5, 3.5 rounds to 4
  // and comes back to 3. The inner max keeps the clamp's bounds in order when no whole number lies
  // between the limits.
  if (WholeNumbers) out = std::clamp(std::round(out), std::ceil(lo), std::max(std::ceil(lo), std::floor(hi)));
  return true;
}

void Slider::Set(float value, bool notify) {
  float conformed = 0;
  if (!Conform(value, conformed)) {
    Log::Error("Slider on \"{}\": value {} refused", GetSceneObject().Name, value);
    return;
  }
  if (conformed == _Value) return;
  _Value = conformed;
  if (notify) OnValueChanged.Invoke(_Value);
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::NormalizedValue() const {
  const float range = Max - Min;
  // Equal limits would divide by zero; the negated test also catches a NaN range.
  if (!(std::abs(range) > 0)) return 0;
  return std::clamp((_Value - Min) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
  if (!std::isfinite(fraction)) {
    Log::Error("Slider on \"{}\": fraction {} refused", GetSceneObject().Name, fraction);
    return;
  }
  SetValue(Min + std::clamp(fraction, 0.0f, 1.0f) * (Max - Min));
}

void Slider::SetFromPointer(glm::vec2 screenPoint) {
  const RectTransform* rect = GetRect();
  if (!rect) return;
  const UiFrame frame = rect->Frame();
  const glm::vec2 local = frame.ToLocalPoint(screenPoint);
  const glm::vec2 size = frame.Rect.Size();
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return;
  const bool vertical = Direction == SliderDirection::BottomToTop || Direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (!(size[axis] > 0)) return;
  float fraction = std::clamp((local[axis] - frame.Rect.Min[axis]) / size[axis], 0.0f, 1.0f);
  // The fraction grows with the local coordinate, so these two directions mirror it. With a rect
  // from -100 to 100, local x 50 gives 150 / 200 = 0.75, or 0.25 for RightToLeft.
  if (Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom) fraction = 1 - fraction;
  SetNormalizedValue(fraction);
}

void Slider::OnPointerDown(const PointerEvent& event) { SetFromPointer(event.Position); }

void Slider::OnPointerDrag(const PointerEvent& event) { SetFromPointer(event.Position); }

}  // namespace Engine
