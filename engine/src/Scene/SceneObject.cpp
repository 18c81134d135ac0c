#include "Engine/Scene/SceneObject.h"

#include "Engine/Core/Log.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

SceneObject::SceneObject(Scene& scene) : _Scene(&scene) {
  auto transform = std::unique_ptr<Transform>(new Transform());
  transform->_Owner = this;
  _Transform = transform.get();
  _Components.push_back(std::move(transform));
}

SceneObject::~SceneObject() = default;

bool SceneObject::IsTemplate() const { return !_Scene->IsLive(); }

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("object \"{}\": layer {} is outside 0..31", Name, layer);
    return;
  }
  _Layer = layer;
}

void SceneObject::SetActive(bool active) {
  if (_ActiveSelf == active) return;
  _ActiveSelf = active;
  RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
  // Every flag of the subtree first, then the handlers, parents before children: a component
  // switched on with its tree finds the tree's objects active already.
  std::vector<SceneObject*> changed;
  CollectActiveChanges(changed);
  for (SceneObject* object : changed) _Scene->OnActiveChanged(*object);
}

void SceneObject::CollectActiveChanges(std::vector<SceneObject*>& changed) {
  const Transform* parent = _Transform->Parent();
  const bool now = _ActiveSelf && (!parent || parent->GetSceneObject().ActiveInHierarchy());
  if (now != _ActiveInHierarchy) {
    _ActiveInHierarchy = now;
    // Bodies join or leave the world as their handlers run and read their pose: a fresh one.
    _Transform->MarkWorldStale();
    changed.push_back(this);
  }
  for (Transform* child : _Transform->Children()) child->GetSceneObject().CollectActiveChanges(changed);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  if (dynamic_cast<Transform*>(component.get())) {
    Log::Error("object \"{}\" already has its transform", Name);
    return nullptr;
  }
  Component* added = component.get();
  added->_Owner = this;
  // Unregistered types may override any handler and step with the defaults.
  added->_Type = TypeRegistry::Instance().Find(typeid(*added));
  added->_Handlers = added->_Type ? added->_Type->Handlers : HandlesAll;
  added->_Phase = added->_Type ? added->_Type->Phase : StepPhase::Default;
  _Components.push_back(std::move(component));
  _Scene->OnComponentAdded(*added);
  return added;
}

Object* Detail::FindTargetOn(SceneObject& object, RefInfo::Kind kind, bool (*accepts)(Object*)) {
  if (kind == RefInfo::Kind::SceneObject) return &object;
  for (const auto& c : object.Components()) {
    if (accepts(c.get())) return c.get();
  }
  return nullptr;
}

void SceneObject::MarkPersistent() {
  SceneObject& root = _Transform->Root().GetSceneObject();
  root._Persistent = true;
}

}  // namespace Engine
