#pragma once
// Owns scene objects and runs their components' lifecycle.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Scene/Routine.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

class PhysicsWorld;
class Runtime;

/// How much one scene may hold before a run slows to a crawl or grows to gigabytes. Over a
/// limit, one error line names it and how to raise it, and the excess is left out. The runtime's
/// settings give every scene its limits; a scene file raises its own:
///   {"type": "Scene", "limits": {"MaxRigidbodies": 5000}, "objects": [...]}
struct SceneLimits {
  /// Objects made from data (scene files, templates, clones), ≥ 1; an entry that would go past it
  /// is not created (the scene's own code can still make objects).
  int MaxObjects = 10000;
  /// Bodies simulated at once, ≥ 1; a body enabled past it and its colliders stay out of the
  /// world (still, and nothing hits them) until it is enabled again below the limit.
  int MaxRigidbodies = 1000;
  /// Pairs of colliders whose boxes overlap, tracked by the physics at once, ≥ 1; each costs a few
  /// KB. Past it, newly overlapping pairs pass through each other until others part.
  int MaxContactPairs = 10000;
  /// Colliding pairs reported to components per step, ≥ 1; the rest of the step's begins and
  /// continues are dropped (a pair whose begin was dropped begins on a later step).
  int MaxContactReports = 2000;

  void Reflect(FieldVisitor& visitor);
  /// Puts values below 1 back to their defaults; the problems found, "" when none.
  std::string Check();
};

/// Says that a limit was reached in one error line — what happens to the excess and how a scene
/// file raises it — and then not again until the count has fallen to nothing (in practice, the
/// next scene), so a count that hovers at the limit is not a line every step.
class LimitNotice {
 public:
  /// `over`: something was left out just now; `count`: how many there are now; `field`: the
  /// SceneLimits field; `consequence` is only asked for when the line is said.
  template <class Consequence>
  void Note(bool over, std::size_t count, int limit, const char* field, Consequence&& consequence) {
    if (count == 0) _Said = false;
    if (!over || _Said) return;
    _Said = true;
    Say(field, limit, consequence());
  }

 private:
  static void Say(const char* field, int limit, std::string_view consequence);
  bool _Said = false;
};

/// A container of scene objects. The live scene runs lifecycle handlers; a template scene
/// (held by the asset store) only stores object trees to clone and never runs anything.
///
/// The tree is never changed while it is iterated: destruction is queued to the end of the
/// frame, objects created during a dispatch are updated from the next phase on.
class Scene {
 public:
  Scene(Runtime& runtime, bool live);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Runtime& GetRuntime() const { return _Runtime; }
  bool IsLive() const { return _Live; }
  /// The physics world this scene's bodies, colliders, joints and wheels live in; null for a
  /// template scene, whose components never reach a world.
  PhysicsWorld* Physics() const;

  /// This scene's limits: the runtime's settings, raised by the scene file being loaded.
  SceneLimits Limits;
  /// Whether objects made from data may be added: false, with one error line until the count is
  /// below the limit again, once the scene holds Limits.MaxObjects. A scene that never runs has
  /// room always (checking content reads every scene into one).
  bool HasRoomForObjects();

  /// A new active object at the origin of `parent` (or of the world).
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);

  /// Clones `original` (a template's tree or a live object's) into this scene: every authored
  /// field is copied, references inside the tree point at the clones, references outside keep
  /// their targets. The clone's OnCreate/OnEnable run before this returns.
  SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                           Transform* parent = nullptr);
  /// Clones the object carrying `component` and returns the clone's matching component.
  template <class T>
  T* Instantiate(const T& component, const glm::vec3& position, const glm::quat& rotation);
  template <class T>
  T* Instantiate(const T& component, Transform* parent = nullptr);

  /// Destroys a scene object (with its subtree) or a component at the end of the frame.
  /// A transform cannot be destroyed on its own (error line).
  void Destroy(Object& target);
  /// Destroys at once; not for use while the scene is dispatching.
  void DestroyImmediate(Object& target);

  /// First active object whose name matches, or a "/"-separated path from a root; with
  /// `includeInactive`, inactive objects (and paths through them) count too.
  SceneObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  std::vector<SceneObject*> Roots() const;
  /// All objects in creation order (includes objects queued for destruction).
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return _Objects; }
  std::size_t ObjectCount() const { return _Objects.size(); }
  std::size_t ComponentCount() const;

  // Frame phases, called by the runtime in this order.
  void RunPendingStarts();
  /// OnPhysicsStep by the types' step phases, then creation order.
  void DispatchPhysicsStep();
  void DispatchUpdate();
  void DispatchAfterUpdate();
  void ResumeRoutines(RoutineWait point);
  void FlushDestroyed();
  /// Destroys every object that is not persistent (scene loads).
  void DestroyNonPersistent();

  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Component& owner);
  std::size_t RoutineCount() const;

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend class ObjectReader;

  struct RunningRoutine {
    RoutineHandle Id;
    Component* Owner = nullptr;
    Routine Body;
    double ResumeAt = 0;
    std::uint64_t ResumeFrame = 0;
    bool Finished = false;
  };

  SceneObject& NewObject(std::string name);
  /// The clone's component at the same place as `original` on the cloned object.
  static Component* MatchingComponent(const Component& original, const SceneObject& clone);
  void OnComponentAdded(Component& component);
  void ActivateComponent(Component& component);
  /// Runs creation for every active object of a tree built while loading.
  void ActivateTree(SceneObject& root);
  void DeactivateComponent(Component& component);
  void OnActiveChanged(SceneObject& object);
  void MarkForDestruction(SceneObject& object);
  void RunDestroyHandlers(SceneObject& object);
  void RunDestroyHandlers(Component& component);
  void CompactDestroyed();
  void Advance(RunningRoutine& routine);
  /// Moves the steppers created since the last fixed step into their places in _Steppers.
  void PlaceNewSteppers();
  template <class Fn>
  void Dispatch(const std::vector<Component*>& list, std::uint32_t bit, Fn&& call);

  Runtime& _Runtime;
  bool _Live;
  LimitNotice _ObjectLimit;
  int _Dispatching = 0;
  int _Loading = 0;  // while an ObjectReader builds trees, nothing runs
  bool _InEndOfFramePass = false;
  std::vector<std::unique_ptr<SceneObject>> _Objects;
  std::vector<Component*> _Behaviours;     // created components, creation order; nulls compacted at flush
  std::vector<Component*> _Steppers;       // those with a physics step, by phase then creation order
  std::vector<Component*> _NewSteppers;    // created since the last fixed step, creation order
  std::vector<Component*> _PendingStarts;  // nulls are skipped
  std::vector<Handle<Object>> _DestroyQueue;
  std::vector<std::unique_ptr<RunningRoutine>> _Routines;
  std::uint64_t _NextRoutineId = 1;
};

template <class T>
T* Scene::Instantiate(const T& component, const glm::vec3& position, const glm::quat& rotation) {
  SceneObject* clone = Instantiate(component.GetSceneObject(), position, rotation);
  return clone ? dynamic_cast<T*>(MatchingComponent(component, *clone)) : nullptr;
}

template <class T>
T* Scene::Instantiate(const T& component, Transform* parent) {
  SceneObject* clone = Instantiate(component.GetSceneObject(), parent);
  return clone ? dynamic_cast<T*>(MatchingComponent(component, *clone)) : nullptr;
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  for (const auto& o : _Objects) {
    if (o->DestroyQueued() || (!includeInactive && !o->ActiveInHierarchy())) continue;
    if (T* found = o->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& o : _Objects) {
    if (o->DestroyQueued() || (!includeInactive && !o->ActiveInHierarchy())) continue;
    for (T* found : o->GetComponents<T>()) out.push_back(found);
  }
  return out;
}

}  // namespace Engine
