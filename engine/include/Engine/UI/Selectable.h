#pragma once
// Base of the UI widgets that pointers press: buttons and sliders.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "Engine/Scene/Component.h"

namespace Engine {

class RectTransform;

/// The mouse's pointer id; touches use their finger ids.
inline constexpr std::int64_t MousePointerId = -1;

/// What a pointer hook is told.
struct PointerEvent {
  std::int64_t PointerId = MousePointerId;  ///< MousePointerId or a finger id
  glm::vec2 Position{0};                    ///< screen px, origin bottom-left, y up
};

/// Receives pointers through the UiEventSystem. A pointer reaches the Selectables on the
/// top-most widget under it and on that widget's ancestors: all of them count it as inside
/// (enter/exit), the nearest one takes its press. Only an active, enabled and Interactable
/// Selectable reacts; one that is not still keeps the press from its ancestors.
///
/// The hooks run after the state they report has changed; derived types override them.
class Selectable : public Component {
 public:
  bool Interactable = true;                            ///< false: pointers are ignored and DisabledColor tints it
  glm::vec4 NormalColor{1, 1, 1, 1};                   ///< RGBA tint, each 0..1
  glm::vec4 HighlightedColor{0.96f, 0.96f, 0.96f, 1};  ///< RGBA tint while a pointer is inside
  glm::vec4 PressedColor{0.78f, 0.78f, 0.78f, 1};      ///< RGBA tint while pressed
  glm::vec4 DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};  ///< RGBA tint while not interactable

  void Reflect(FieldVisitor& visitor) override;
  /// Forgets every pointer (running OnPointerExit if one was inside), so a widget hidden while
  /// held is not pressed when it shows again. Derived types that override it call it.
  void OnDisable() override;

  /// Active, enabled and Interactable.
  bool IsInteractableNow() const;
  /// Interactable now, and a pointer went down on it and has not been released (wherever the
  /// pointer is now).
  bool IsPressed() const;
  /// Interactable now and at least one pointer is inside.
  bool IsPointerInside() const;
  /// The tint for the current state: disabled, pressed, highlighted or normal.
  glm::vec4 TintColor() const;
  /// The RectTransform on the same object, or nullptr.
  RectTransform* GetRect() const;

  virtual void OnPointerEnter(const PointerEvent& /*event*/) {}
  virtual void OnPointerExit(const PointerEvent& /*event*/) {}
  virtual void OnPointerDown(const PointerEvent& /*event*/) {}
  /// Each frame the pressing pointer is held, after OnPointerDown's frame.
  virtual void OnPointerDrag(const PointerEvent& /*event*/) {}
  virtual void OnPointerUp(const PointerEvent& /*event*/) {}
  /// Released over the widget it went down on.
  virtual void OnPointerClick(const PointerEvent& /*event*/) {}

 private:
  friend class UiEventSystem;
  // Pointer ids, kept by the event system.
  std::vector<std::int64_t> _Inside;
  std::vector<std::int64_t> _Pressing;
};

}  // namespace Engine
