#pragma once
// A clickable UI widget.

#include "Engine/UI/Selectable.h"
#include "Engine/Core/Event.h"

namespace Engine {

/// Clicks when a pointer that went down on it is released over it while it is interactable.
/// Draws as the Image on its object (if any) tinted by its state.
class Button : public Selectable {
 public:
  /// Run on each click, in the order added. Not authored: listeners are wired by code.
  Event<> OnClick;

  void OnPointerClick(const PointerEvent& event) override;
};

}  // namespace Engine
