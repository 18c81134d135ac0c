#include "level/ShowLater.h"

#include <algorithm>
#include <string_view>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"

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
  _Waiting = {};
  if (Engine::SceneObject* target = FindTarget()) target->SetActive(true);
}

Engine::SceneObject* ShowLater::FindTarget() const {
  if (Target) return Target.Get();
  std::string_view path(TargetPath);
  if (path.starts_with('/')) path.remove_prefix(1);
  const std::size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  const std::string_view below = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Engine::SceneObject* root : GetScene().Roots()) {
    if (root->Name != rootName || root->DestroyQueued()) continue;
    if (below.empty()) return root;
    if (Engine::Transform* found = root->GetTransform().Find(below)) return &found->GetSceneObject();
  }
  Engine::Log::Error("ShowLater on \"{}\": no object \"{}\" in the scene", GetSceneObject().Name, TargetPath);
  return nullptr;
}

}  // namespace Torvan
