/*
 * Names the fields of UI graphics for a visitor, the shared ones before those of Image and Text,
 * and turns text alignments into fractions of a box.
 */
#include "Engine/UI/Graphic.h"

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/RectTransform.h"

namespace Engine {

void Graphic::Reflect(FieldVisitor& v) {
  v.Visit("Color", Color);
  v.Visit("RaycastTarget", RaycastTarget);
}

RectTransform* Graphic::GetRect() const { return GetComponent<RectTransform>(); }

void Image::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Visit("FillMethod", FillMethod);
  v.Visit("FillAmount", FillAmount);
  v.Visit("FillOrigin", FillOrigin);
  v.Visit("Clockwise", Clockwise);
  v.Visit("Round", Round);
  v.Visit("Sprite", Sprite);
}

void Text::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Visit("Text", Text);
  v.Visit("FontSize", FontSize);
  v.Visit("Alignment", Alignment);
}

glm::vec2 AlignmentFractions(TextAlignment alignment) {
  const int index = static_cast<int>(alignment);
  // Values outside the nine alignments are centred.
  if (index < 0 || index > 8) return {0.5f, 0.5f};
  const int column = index % 3;
  const int row = index / 3;  // 0 upper, 1 middle, 2 lower
  // The y axis points up, so the upper row is 1: index 5 is column 2, row 1, giving (1, 0.5).
  return {0.5f * static_cast<float>(column), 1.0f - 0.5f * static_cast<float>(row)};
}

}  // namespace Engine
