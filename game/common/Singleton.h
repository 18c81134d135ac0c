#pragma once
// Base of components that exist once per scene (or once per run).

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

/// CRTP base: `class GameController : public Singleton<GameController>`.
///
/// On creation the first instance registers itself. A later one, created while the first is
/// still alive, destroys the T on its own scene object at the end of the frame (the object
/// stays) and does nothing else. Once the instance is destroyed, Instance() reads absent and
/// the next created T takes over.
///
/// Derived classes that override OnCreate must call Singleton<T>::OnCreate() first; afterwards
/// `Instance() != this` tells that this one is being removed.
template <class T>
class Singleton : public Engine::Component {
 public:
  /// When true the singleton's scene object (its hierarchy's root) survives scene loads.
  bool dontDestroyOnLoad = false;

  /// The registered instance, or nullptr. Never searches the scene and never creates one.
  static T* Instance() { return _Instance.Get(); }

  void Reflect(Engine::FieldVisitor& v) override {
    Engine::Component::Reflect(v);
    v.Visit("dontDestroyOnLoad", dontDestroyOnLoad);
  }

  void OnCreate() override {
    if (_Instance) {
      // The first T of this object: with one T per object, that is this component.
      if (T* own = GetComponent<T>()) Destroy(*own);
      return;
    }
    _Instance = static_cast<T*>(this);
    if (dontDestroyOnLoad) GetSceneObject().MarkPersistent();
    AwakeSingleton();
  }

 protected:
  /// Creation-time work of the registered instance only; runs after registration.
  virtual void AwakeSingleton() {}

  /// Weak, so it reads absent once the instance is destroyed; never cleared here.
  static inline Engine::Handle<T> _Instance;
};

}  // namespace Torvan
