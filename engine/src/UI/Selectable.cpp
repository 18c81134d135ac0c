/*
 * Derives a widget's state from the pointer ids in _Pressing and _Inside, which the event system
 * adds and removes. A widget that is not interactable reports neither state, so the disabled tint
 * outranks pressed, and pressed outranks highlighted.
 */
#include "Engine/UI/Selectable.h"

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/RectTransform.h"

namespace Engine {

void Selectable::Reflect(FieldVisitor& v) {
  v.Visit("Interactable", Interactable);
  v.Visit("NormalColor", NormalColor);
  v.Visit("HighlightedColor", HighlightedColor);
  v.Visit("PressedColor", PressedColor);
  v.Visit("DisabledColor", DisabledColor);
}

// The lists are emptied before the exit hook, so the hook already sees no pointer. Several
// pointers inside still give one exit, with the last id.
void Selectable::OnDisable() {
  _Pressing.clear();
  if (_Inside.empty()) return;
  const PointerEvent last{_Inside.back(), glm::vec2(0)};
  _Inside.clear();
  OnPointerExit(last);
}

bool Selectable::IsInteractableNow() const { return Interactable && IsActiveAndEnabled(); }

bool Selectable::IsPressed() const { return IsInteractableNow() && !_Pressing.empty(); }

bool Selectable::IsPointerInside() const { return IsInteractableNow() && !_Inside.empty(); }

glm::vec4 Selectable::TintColor() const {
  if (!IsInteractableNow()) return DisabledColor;
  if (IsPressed()) return PressedColor;
  if (IsPointerInside()) return HighlightedColor;
  return NormalColor;
}

RectTransform* Selectable::GetRect() const { return GetComponent<RectTransform>(); }

void Button::OnPointerClick(const PointerEvent& /*event*/) { OnClick.Invoke(); }

}  // namespace Engine
