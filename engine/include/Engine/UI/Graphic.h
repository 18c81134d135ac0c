#pragma once
// Visible UI widgets: images and text labels.

#include <string>

#include <glm/vec4.hpp>

#include "Engine/Scene/Component.h"

namespace Engine {

class RectTransform;

/// Something drawn in its object's RectTransform. It takes pointers (and hands them on to the
/// nearest Selectable on its object or above it) when RaycastTarget is set.
class Graphic : public Component {
 public:
  glm::vec4 Color{1, 1, 1, 1};  ///< RGBA, each 0..1; alpha 0 is invisible but still takes pointers
  bool RaycastTarget = true;    ///< pointers hit it

  void Reflect(FieldVisitor& visitor) override;
  /// The RectTransform on the same object; nullptr when there is none (then it is neither drawn
  /// nor hit).
  RectTransform* GetRect() const;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

template <>
struct EnumTraits<FillMethod> {
  static constexpr EnumMember Members[] = {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}};
};

/// A filled rectangle (a sprite later), optionally only partly filled: a bar growing from one
/// edge, or a sector swept about the centre for round gauges.
class Image final : public Graphic {
 public:
  /// How the shown part grows; None shows the whole rectangle whatever FillAmount says.
  Engine::FillMethod FillMethod = Engine::FillMethod::None;
  float FillAmount = 1;  ///< shown fraction, 0..1 (read clamped; NaN reads as 0)
  /// Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  /// Radial360: 0 bottom, 1 right, 2 top, 3 left. Other values read as 0.
  int FillOrigin = 0;
  bool Clockwise = true;  ///< Radial360 sweeps clockwise on screen from FillOrigin
  /// Drawn as the ellipse inscribed in the rectangle (dials, rings); a Radial360 fill then sweeps
  /// a pie of it. Hit tests still use the rectangle.
  bool Round = false;
  std::string Sprite;     ///< image asset name; kept for data files, drawn as a plain rectangle for now

  void Reflect(FieldVisitor& visitor) override;
};

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

template <>
struct EnumTraits<TextAlignment> {
  static constexpr EnumMember Members[] = {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
                                           {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                           {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
};

/// A text label: lines separated by '\n', placed inside the rectangle by Alignment, not wrapped.
class Text final : public Graphic {
 public:
  std::string Text;                                       ///< UTF-8
  int FontSize = 14;                                      ///< canvas units, height of a line, 1..1000 (read clamped)
  TextAlignment Alignment = TextAlignment::MiddleCenter;  ///< where the block of lines sits

  void Reflect(FieldVisitor& visitor) override;
};

/// Horizontal (0 left, 0.5 centre, 1 right) and vertical (0 bottom, 0.5 middle, 1 top) fractions
/// of the rectangle where the text block's matching point sits.
glm::vec2 AlignmentFractions(TextAlignment alignment);

}  // namespace Engine
