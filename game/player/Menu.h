#pragma once
// Menu wiring: buttons that load scenes, a main menu the escape key can show and hide, keyboard
// help hidden on mobile builds, and the two stored gamepad choices.

#include <cstdint>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "common/SceneField.h"

namespace Torvan {

/// A button and the scene a click on it loads.
struct ButtonScene {
  Engine::Handle<Engine::Button> Btn;  ///< optional; an unset button loads nothing
  SceneField Scene;                    ///< the scene's name in the scene list

  void Reflect(Engine::FieldVisitor& v) {
    v.Visit("Btn", Btn);
    v.Visit("Scene", Scene);
  }
};

class Menu : public Engine::Component {
 public:
  // ---- authored ----
  /// Buttons that replace the current scene by theirs.
  std::vector<ButtonScene> ButtonScenes;
  /// The main menu starts hidden and the escape key shows and hides it.
  bool CanHideMainMenu = false;
  /// The main menu; optional.
  Engine::Handle<Engine::SceneObject> MainParent;
  /// Keyboard help, hidden on mobile builds; optional.
  Engine::Handle<Engine::SceneObject> HelpTextGO;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Hides MainParent when it can be hidden, wires the scene buttons and hides the help on mobile.
  void OnCreate() override;
  /// The escape key flips MainParent when it can be hidden.
  void OnUpdate() override;

  /// The stored gamepad choice of player 1 ("GamePadP1"); 0 when never stored.
  static std::int32_t LastSelectedGamepadP1();
  static void SetLastSelectedGamepadP1(std::int32_t value);
  /// The stored gamepad choice of player 2 ("GamePadP2"); 0 when never stored.
  static std::int32_t LastSelectedGamepadP2();
  static void SetLastSelectedGamepadP2(std::int32_t value);
};

}  // namespace Torvan
