#pragma once
// Keyboard and game-pad control of a menu's buttons, beside the mouse and touch the buttons
// take by themselves.

#include <vector>

#include <glm/vec4.hpp>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/Button.h"

namespace Torvan {

/// "MenuUp" and "MenuDown" move the highlight through Buttons (wrapping, skipping buttons whose
/// object is inactive), "Submit" clicks the highlighted one, and "MenuLeft" / "MenuRight" click
/// LeftButton / RightButton (the car selector's arrows, say). The highlighted button's image
/// takes HighlightColor; the others keep their own colour.
class MenuNavigation : public Engine::Component {
 public:
  // ---- authored ----
  std::vector<Engine::Handle<Engine::Button>> Buttons;  ///< in navigation order
  Engine::Handle<Engine::Button> LeftButton;            ///< optional
  Engine::Handle<Engine::Button> RightButton;           ///< optional
  glm::vec4 HighlightColor{0.95f, 0.6f, 0.1f, 1};       ///< RGBA 0..1

  void Reflect(Engine::FieldVisitor& v) override;
  /// Remembers every button's own colour and highlights the first usable button.
  void OnStart() override;
  void OnUpdate() override;

  /// Index into Buttons of the highlighted button; -1 with none usable.
  int Selected() const { return _Selected; }

 private:
  void Move(int step);
  void Paint();
  bool Usable(int index) const;

  std::vector<glm::vec4> _OwnColors;
  int _Selected = -1;
};

}  // namespace Torvan
