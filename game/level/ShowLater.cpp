#include "level/ShowLater.h"

#include <algorithm>

namespace Torvan {

void ShowLater::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Target", Target);
  v.Visit("Delay", Delay);
}

void ShowLater::OnEnable() {
  if (Target) _Waiting = StartRoutine(Wait());
}

void ShowLater::OnDisable() {
  if (_Waiting) StopRoutine(_Waiting);
  _Waiting = {};
}

Engine::Routine ShowLater::Wait() {
  co_await Engine::WaitSeconds{std::max(Delay, 0.0f)};
  _Waiting = {};
  if (Engine::SceneObject* target = Target.Get()) target->SetActive(true);
}

}  // namespace Torvan
