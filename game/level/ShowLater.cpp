/*
 * Activates an object after a delay, using a routine that OnEnable starts and OnDisable stops if
 * it is still waiting.
 */
#include "level/ShowLater.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Scene.h"

namespace Torvan {

void ShowLater::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Target", Target);
  v.Visit("TargetPath", TargetPath);
  v.Visit("Delay", Delay);
}

void ShowLater::OnEnable() {
  if (Target || !TargetPath.empty()) _Waiting = StartRoutine(Wait());
}

void ShowLater::OnDisable() {
  if (_Waiting) StopRoutine(_Waiting);
  _Waiting = {};
}

Engine::Routine ShowLater::Wait() {
  co_await Engine::WaitSeconds{std::max(Delay, 0.0f)};
  // Cleared before SetActive, so that if the activation leads to this component being disabled,
  // OnDisable finds no handle and does not stop the routine from within itself.
  _Waiting = {};
  if (Engine::SceneObject* target = FindTarget()) target->SetActive(true);
}

Engine::SceneObject* ShowLater::FindTarget() const {
  if (Target) return Target.Get();
  if (Engine::SceneObject* found = GetScene().Find(TargetPath, true)) return found;
  Engine::Log::Error("ShowLater on \"{}\": no object \"{}\" in the scene", GetSceneObject().Name, TargetPath);
  return nullptr;
}

}  // namespace Torvan
