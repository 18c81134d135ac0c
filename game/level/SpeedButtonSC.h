#pragma once
// The slow-motion button.

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"

namespace Torvan {

/// A toggle on its own Button: red at normal speed, green in slow motion (time scale 0.7).
/// Without a Button on its object it logs one error line and switches itself off; without an
/// Image it still toggles the speed.
class SpeedButtonSC : public Engine::Component {
 public:
  static constexpr float SlowTimeScale = 0.7f;
  static constexpr float NormalTimeScale = 1.0f;

  /// Finds its button and the button's image, colours the image red and wires the click.
  void OnStart() override;
  /// Red: slow down to 0.7 and turn green; green: back to 1 and red.
  void Toggle();

  // ---- run-time state ----
  /// The Button on its object; absent before the first frame or without one.
  Engine::Button* button() const { return _Button.Get(); }
  /// The Image on the button's object; optional.
  Engine::Image* buttonImage() const { return _ButtonImage.Get(); }
  /// True at normal speed (the start state).
  bool isRed() const { return _IsRed; }

 private:
  void Colour(const glm::vec4& color);

  Engine::Handle<Engine::Button> _Button;
  Engine::Handle<Engine::Image> _ButtonImage;
  bool _IsRed = true;
};

}  // namespace Torvan
