#pragma once
// Touch panels built in code on the player scenes: a canvas at one canvas unit per pixel, buttons
// placed by their lower-left corner in canvas units, and fingers moved between frames.

#include <string>

#include <glm/vec2.hpp>

#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "PlayerFixture.h"

namespace TorvanTest {

class MobileSceneTest : public PlayerSceneTest {
 protected:
  static constexpr float ScreenHeight = 720;  ///< the headless screen is 1280 x 720

  /// A root canvas that maps one canvas unit to one pixel on the headless screen.
  Engine::SceneObject& AddCanvas(const std::string& name = "Touch") {
    Engine::SceneObject& object = GetScene().CreateObject(name);
    object.AddComponent<Engine::Canvas>();
    return object;
  }

  /// A widget of `size` with its lower-left corner at `corner` inside its parent's rectangle,
  /// drawn as an image, carrying a T (a button type, or a plain widget).
  template <class T>
  T& AddWidget(Engine::SceneObject& parent, const std::string& name, glm::vec2 corner, glm::vec2 size) {
    Engine::SceneObject& object = GetScene().CreateObject(name);
    object.GetTransform().SetParent(&parent.GetTransform(), false);
    auto* rect = object.AddComponent<Engine::RectTransform>();
    rect->AnchorMin = rect->AnchorMax = rect->Pivot = glm::vec2(0);
    rect->AnchoredPosition = corner;
    rect->SizeDelta = size;
    object.AddComponent<Engine::Image>();
    if constexpr (std::is_same_v<T, Engine::RectTransform>) {
      return *rect;
    } else {
      return *object.AddComponent<T>();
    }
  }

  /// Finger `finger` touches (or moves to) the canvas point `point` during the next frame.
  void Touch(int finger, glm::vec2 point) {
    Feed([=](Engine::Input& in) { in.SetTouch(finger, {point.x, ScreenHeight - point.y}); });
    RunFrames(1);
  }
  void Lift(int finger) {
    Feed([=](Engine::Input& in) { in.ReleaseTouch(finger); });
    RunFrames(1);
  }
  /// A tap (down one frame, up the next) on the canvas point.
  void TapAt(glm::vec2 point) {
    Touch(9, point);
    Lift(9);
  }
};

}  // namespace TorvanTest
