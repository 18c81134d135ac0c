#include "player/CustomButton.h"

namespace Torvan {

void CustomButton::OnPointerEnter(const Engine::PointerEvent& event) {
  Engine::Button::OnPointerEnter(event);
  _IsPointerInside = true;
}

void CustomButton::OnPointerExit(const Engine::PointerEvent& event) {
  Engine::Button::OnPointerExit(event);
  // The exit hook runs after this pointer left, so the base still counts any other finger.
  _IsPointerInside = Engine::Button::IsPointerInside();
}

}  // namespace Torvan
