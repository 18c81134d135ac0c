/*
 * Switches the runtime's time scale between two speeds on each click, with _IsRed as the state and
 * the button's colour as its display.
 */
#include "level/SpeedButtonSC.h"

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

namespace {
constexpr glm::vec4 Red{1, 0, 0, 1};
constexpr glm::vec4 Green{0, 1, 0, 1};
}  // namespace

void SpeedButtonSC::OnStart() {
  _Button = GetComponent<Engine::Button>();
  if (!_Button) {
    Engine::Log::Error("[{}] SpeedButtonSC without Button", GetSceneObject().Name);
    SetEnabled(false);
    return;
  }
  _ButtonImage = GetComponent<Engine::Image>();
  Colour(Red);
  _Button->OnClick.Add(*this, [this] { Toggle(); });
}

void SpeedButtonSC::Toggle() {
  Colour(_IsRed ? Green : Red);
  GetScene().GetRuntime().SetTimeScale(_IsRed ? SlowTimeScale : NormalTimeScale);
  // Flipped last, because the two lines above choose colour and speed from the state before the
  // click.
  _IsRed = !_IsRed;
}

void SpeedButtonSC::Colour(const glm::vec4& color) {
  if (Engine::Image* image = _ButtonImage.Get()) image->Color = color;
}

}  // namespace Torvan
