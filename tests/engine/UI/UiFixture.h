#pragma once
// A scene with a canvas and scripted pointers, for the UI widget tests.

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "Engine/Input/Input.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/UiEventSystem.h"
#include "SceneFixture.h"
#include "engine/Input/InputTestSupport.h"

namespace TorvanTest {

/// Where a test widget sits: RectTransform fields.
struct UiPlacement {
  glm::vec2 AnchorMin{0.5f};
  glm::vec2 AnchorMax{0.5f};
  glm::vec2 Pivot{0.5f};
  glm::vec2 Position{0};
  glm::vec2 Size{100};
};

class UiTest : public SceneTest {
 protected:
  UiTest() { RuntimeRef().GetInput().AddSource(_Source); }
  ~UiTest() override {
    if (_Runtime) _Runtime->GetInput().RemoveSource(_Source);
  }

  /// Restart() that keeps the scripted pointers attached.
  Engine::Runtime& RestartWithPointers() {
    Restart();
    RuntimeRef().GetInput().AddSource(_Source);
    return RuntimeRef();
  }

  /// A canvas object (authored at 1280 x 720) at the root of the scene.
  Engine::Canvas& MakeCanvas(const std::string& name = "Canvas") {
    return *GetScene().CreateObject(name).AddComponent<Engine::Canvas>();
  }

  /// A widget object under `parent`.
  Engine::RectTransform& MakeWidget(const std::string& name, Engine::SceneObject& parent, const UiPlacement& at) {
    Engine::SceneObject& o = GetScene().CreateObject(name, &parent.GetTransform());
    auto* rect = o.AddComponent<Engine::RectTransform>();
    rect->AnchorMin = at.AnchorMin;
    rect->AnchorMax = at.AnchorMax;
    rect->Pivot = at.Pivot;
    rect->AnchoredPosition = at.Position;
    rect->SizeDelta = at.Size;
    return *rect;
  }

  /// One frame in which the devices report what `step` sets.
  void Frame(std::function<void(Engine::Input&)> step = {}) {
    _Source.Step = std::move(step);
    RunFrames(1);
  }

  Engine::UiEventSystem& Ui() { return RuntimeRef().Ui(); }

  ScriptedSource _Source;
};

}  // namespace TorvanTest
