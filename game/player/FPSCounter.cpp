/*
 * Averages the frame rate over a measuring interval and writes it to the label on its own object.
 */
#include "player/FPSCounter.h"

#include <string>

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "common/MathExtentions.h"

namespace Torvan {

void FPSCounter::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("UpdateTime", UpdateTime);
}

void FPSCounter::OnStart() { _Text = GetComponent<Engine::Text>(); }

void FPSCounter::OnAfterUpdate() {
  // With UpdateTime 0.5 and frames of 0.125 s, four calls count and the fifth shows 4 / 0.5 = 8.
  if (_Timer < UpdateTime) {
    _Timer += GetScene().GetRuntime().GetTime().DeltaTime;
    ++_FpsCount;
    return;
  }
  // A zero interval (UpdateTime 0 or less) has no rate to show.
  if (_Text && _Timer > 0) _Text->Text = std::to_string(MathExtentions::ToInt(static_cast<float>(_FpsCount) / _Timer));
  _FpsCount = 0;
  _Timer = 0;
}

}  // namespace Torvan
