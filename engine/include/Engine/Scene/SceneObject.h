#pragma once
// A node of the scene: name, tag, layer, active flag, one transform and its components.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

class Scene;

class SceneObject final : public Object {
 public:
  std::string Name;
  std::string Tag;  ///< "" is untagged
  ~SceneObject() override;

  int Layer() const { return _Layer; }
  void SetLayer(int layer);  ///< 0..31; out-of-range values are refused with an error line

  Transform& GetTransform() const { return *_Transform; }
  Scene& GetScene() const { return *_Scene; }
  /// True for objects that only serve as templates (they never run).
  bool IsTemplate() const;

  bool ActiveSelf() const { return _ActiveSelf; }
  bool ActiveInHierarchy() const { return _ActiveInHierarchy; }
  /// Runs OnEnable/OnDisable (and the first OnCreate) for the subtree as its state changes.
  void SetActive(bool active);

  /// Adds a registered or unregistered component type; in a live scene its OnCreate and
  /// OnEnable run before this returns when the object is active.
  template <class T>
  T* AddComponent();
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// This object, then its ancestors; inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  /// This object, then its descendants depth first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return _Components; }
  /// Survives scene loads.
  bool Persistent() const { return _Persistent; }
  void MarkPersistent();  ///< applies to the root of this object's hierarchy
  bool DestroyQueued() const { return _DestroyQueued; }

 private:
  friend class Scene;
  friend class Transform;
  explicit SceneObject(Scene& scene);
  void RefreshActiveInHierarchy();
  void CollectActiveChanges(std::vector<SceneObject*>& changed);

  Scene* _Scene;
  Transform* _Transform = nullptr;
  std::vector<std::unique_ptr<Component>> _Components;
  int _Layer = 0;
  bool _ActiveSelf = true;
  bool _ActiveInHierarchy = true;
  bool _Persistent = false;
  bool _DestroyQueued = false;
};

// ---- templates ----

template <class T>
T* SceneObject::AddComponent() {
  return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T())));
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : _Components) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : _Components) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = _Transform; t; t = t->Parent()) {
    const SceneObject& o = t->GetSceneObject();
    if (!includeInactive && !o.ActiveInHierarchy()) continue;
    if (T* found = o.GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (const Transform* t = _Transform; t; t = t->Parent()) {
    const SceneObject& o = t->GetSceneObject();
    if (!includeInactive && !o.ActiveInHierarchy()) continue;
    for (T* found : o.GetComponents<T>()) out.push_back(found);
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (T* found = GetComponent<T>()) return found;
  for (Transform* child : _Transform->Children()) {
    if (T* found = child->GetSceneObject().GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<const SceneObject*> stack{this};
  // Depth first in child order: push children reversed.
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    if (!includeInactive && !o->ActiveInHierarchy()) continue;
    for (T* found : o->GetComponents<T>()) out.push_back(found);
    auto children = o->GetTransform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetSceneObject());
  }
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return _Owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return _Owner->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _Owner->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return _Owner->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace Engine
