/*
 * Keeps no rate of its own: start and click change the runtime's cap, and Show reads it back for
 * the label, so Show has to come after the change.
 */
#include "player/TargetFrameSwitch.h"

#include <fmt/format.h>

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "player/GameController.h"

namespace Torvan {

void TargetFrameSwitch::Reflect(Engine::FieldVisitor& v) {
  Engine::Selectable::Reflect(v);
  v.Visit("CurrentFpsText", CurrentFpsText);
}

void TargetFrameSwitch::OnStart() {
  GetScene().GetRuntime().SetTargetFrameRate(GameController::IsMobilePlatform() ? 30 : 60);
  Show();
}

void TargetFrameSwitch::OnPointerClick(const Engine::PointerEvent& /*event*/) {
  Engine::Runtime& runtime = GetScene().GetRuntime();
  // A cap of 45 set elsewhere becomes 60 on the first click and 30 on the second.
  runtime.SetTargetFrameRate(runtime.TargetFrameRate() == 60 ? 30 : 60);
  Show();
}

void TargetFrameSwitch::Show() {
  if (CurrentFpsText) CurrentFpsText->Text = fmt::format("Max FPS: {}", GetScene().GetRuntime().TargetFrameRate());
}

}  // namespace Torvan
