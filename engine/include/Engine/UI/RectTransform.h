#pragma once
// Placement of a UI widget inside its parent's rectangle.

#include <array>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"

namespace Engine {

class Canvas;

/// An axis-aligned rectangle: Min holds the smaller coordinates, Max the larger.
struct UiRect {
  glm::vec2 Min{0};
  glm::vec2 Max{0};
  glm::vec2 Size() const { return Max - Min; }
  glm::vec2 Center() const { return (Min + Max) * 0.5f; }
  /// Edges count as inside; false for NaN points.
  bool Contains(glm::vec2 point) const {
    return point.x >= Min.x && point.x <= Max.x && point.y >= Min.y && point.y <= Max.y;
  }
};

/// Where a widget's local canvas units land on screen.
struct UiFrame {
  glm::mat3 ToScreen{1};  ///< local canvas units (y up) to screen px (y down), 2D homogeneous
  UiRect Rect;            ///< the rectangle in local canvas units

  /// A local point (canvas units) in screen px.
  glm::vec2 ToScreenPoint(glm::vec2 local) const;
  /// A screen point (px) in local canvas units; (NaN, NaN) when the frame is scaled to nothing.
  glm::vec2 ToLocalPoint(glm::vec2 screen) const;
  /// Bottom-left, top-left, top-right and bottom-right corners of Rect in screen px.
  std::array<glm::vec2, 4> ScreenCorners() const;
  /// True when the screen point is inside Rect; false for non-finite input.
  bool ContainsScreenPoint(glm::vec2 screen) const;
};

/// AnchoredPosition (x, y) and AnchoredPositionZ (z) read and written as one vector.
struct AnchoredPoint3D {
  float& x;
  float& y;
  float& z;
  operator glm::vec3() const { return {x, y, z}; }
  AnchoredPoint3D& operator=(const glm::vec3& v) {
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
  }
  AnchoredPoint3D& operator=(const AnchoredPoint3D& other) { return *this = glm::vec3(other); }
};

/// Lays its object out relative to the rectangle of the nearest ancestor that has a RectTransform
/// or a Canvas (ancestors with neither are passed through). The anchors pick two points of the
/// parent rectangle as fractions of its size; the widget spans them plus SizeDelta, and its
/// Pivot sits AnchoredPosition away from the point between the anchors that the pivot selects.
/// Rotation about the view axis (the object's local rotation about z, positive turns
/// counter-clockwise) and scale (x, y of the object's local scale) apply about the pivot.
/// The object's local position is not used: widgets are placed with AnchoredPosition.
///
/// Canvas units run y up from the canvas's bottom-left corner; screen values are window px with
/// the origin at the top-left corner, y down, as Engine::Input reports pointers. A widget with
/// no Canvas above it is laid out as if on a canvas of one canvas unit per px. The object of a
/// Canvas that has no Canvas above it covers the canvas whatever its own fields say.
class RectTransform final : public Component {
 public:
  glm::vec2 AnchorMin{0.5f, 0.5f};   ///< fraction of the parent rectangle, each 0..1
  glm::vec2 AnchorMax{0.5f, 0.5f};   ///< fraction of the parent rectangle, each 0..1 (below AnchorMin: a negative span)
  glm::vec2 Pivot{0.5f, 0.5f};       ///< fraction of the own rectangle placed by AnchoredPosition
  glm::vec2 AnchoredPosition{0, 0};  ///< canvas units from the anchor reference point to the pivot
  float AnchoredPositionZ = 0;       ///< canvas units along the view; not used by the 2D layout
  glm::vec2 SizeDelta{100, 100};     ///< canvas units added to the span between the anchors

  /// A view of AnchoredPosition with AnchoredPositionZ as its third coordinate.
  AnchoredPoint3D AnchoredPosition3D{AnchoredPosition.x, AnchoredPosition.y, AnchoredPositionZ};

  void Reflect(FieldVisitor& visitor) override;
  /// Non-finite fields become their defaults and anchors outside 0..1 are clamped, with one
  /// error line naming the object.
  void OnEnable() override;

  /// Its rectangle in local canvas units (pivot at the origin; negative sizes read as 0) and the
  /// map from those units to screen px, through the chain of parents.
  UiFrame Frame() const;
  /// The same for a known parent frame (walks of a whole tree pass it down).
  UiFrame FrameIn(const UiFrame& parent) const;
  /// Bottom-left, top-left, top-right and bottom-right corners in screen px.
  std::array<glm::vec2, 4> ScreenCorners() const;
  /// Axis-aligned screen bounds of ScreenCorners (the exact rectangle of an unrotated widget).
  UiRect ScreenRect() const;
  /// True when `screenPoint` (px) is inside the possibly rotated rectangle; false for a widget
  /// scaled to nothing and for non-finite input.
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;
  /// `screenPoint` in local canvas units; (NaN, NaN) when the widget is scaled to nothing.
  glm::vec2 ScreenToLocal(glm::vec2 screenPoint) const;
  /// The nearest Canvas on this object or its ancestors (active or not); nullptr when none.
  Canvas* GetCanvas() const;

 private:
  UiFrame ParentFrame() const;
};

}  // namespace Engine
