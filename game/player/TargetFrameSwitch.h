#pragma once
// A label that shows the frame-rate cap and toggles it between 30 and 60 when clicked. The
// choice is not stored: every start begins at the platform's default.

#include "Engine/Scene/Handle.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Selectable.h"

namespace Torvan {

/// Put it on the label's widget (RectTransform and Text) so clicks on the label reach it.
class TargetFrameSwitch : public Engine::Selectable {
 public:
  // ---- authored ----
  /// Shows "Max FPS: {rate}"; optional.
  Engine::Handle<Engine::Text> CurrentFpsText;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Caps at 30 frames per second on mobile platforms, else 60, and shows it.
  void OnStart() override;
  /// 60 becomes 30, anything else 60; shown.
  void OnPointerClick(const Engine::PointerEvent& event) override;

 private:
  void Show();
};

}  // namespace Torvan
