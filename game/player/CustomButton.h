#pragma once
// The button of the held touch controls: besides its pressed state it tells whether a pointer is
// over it, so a finger sliding onto or off it counts.

#include "Engine/UI/Button.h"

namespace Torvan {

/// A Button with a pointer-inside flag kept by its enter and exit hooks. Pressed (a pointer went
/// down on it and is still held, wherever it is now) is the UI system's own state.
class CustomButton : public Engine::Button {
 public:
  /// The button is interactable now and a pointer that went down on it has not been released.
  bool Pressed() const { return IsPressed(); }
  /// A pointer is over the button; false at creation. Stays true while any of several fingers
  /// is still inside, so lifting one of two fingers does not end it.
  bool IsPointerInside() const { return _IsPointerInside; }

  void OnPointerEnter(const Engine::PointerEvent& event) override;
  void OnPointerExit(const Engine::PointerEvent& event) override;

 private:
  bool _IsPointerInside = false;
};

}  // namespace Torvan
