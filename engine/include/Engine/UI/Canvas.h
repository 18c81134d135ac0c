#pragma once
// The root of a tree of UI widgets: maps canvas units to screen pixels.

#include <glm/vec2.hpp>

#include "Engine/Scene/Component.h"
#include "Engine/UI/RectTransform.h"

namespace Engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

template <>
struct EnumTraits<CanvasScaleMode> {
  static constexpr EnumMember Members[] = {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}};
};

/// Widgets (objects with a RectTransform) below a Canvas are laid out in canvas units inside a
/// rectangle that covers the whole screen: origin at the bottom-left corner, x right, y up.
/// With ScaleWithScreenSize a layout authored at ReferenceResolution keeps its proportions on
/// any screen. A Canvas below another Canvas is drawn as part of the outer one.
///
/// The screen size comes from the runtime's UiEventSystem (the windowed frontend sets it each
/// frame; headless it stays 1280 x 720).
class Canvas final : public Component {
 public:
  CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;  ///< how canvas units map to pixels
  glm::vec2 ReferenceResolution{1280, 720};  ///< canvas units the layout is authored at, each >= 1
  /// 0 scales with the screen width, 1 with its height; between blends the two logarithmically.
  float MatchWidthOrHeight = 0.5f;
  float ScaleFactor = 1;  ///< px per canvas unit in ConstantPixelSize mode, > 0
  int SortOrder = 0;      ///< canvases draw and take pointers in ascending order; higher is on top

  void Reflect(FieldVisitor& visitor) override;
  /// Clamps out-of-range fields into range with one error line naming the object, and joins
  /// the runtime's UiEventSystem (draw and pointer order).
  void OnEnable() override;
  void OnDisable() override;

  /// Screen px per canvas unit for the current screen size; out-of-range fields are read as
  /// their nearest valid value, so this is always finite and > 0.
  float Scale() const;
  /// The canvas rectangle's size in canvas units (screen size / Scale()).
  glm::vec2 Size() const;
  /// Screen size in px the canvas covers.
  glm::vec2 ScreenSize() const;
  /// True when no ancestor of its object has a Canvas (active or not): it lays out and draws
  /// its tree itself.
  bool IsRoot() const;
  /// The canvas rectangle ([0, Size()] in canvas units) and its map to screen px.
  UiFrame Frame() const;
};

}  // namespace Engine
