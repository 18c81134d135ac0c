#pragma once
// Base of everything that runs on a scene object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Reflect/FieldVisitor.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Routine.h"
#include "Engine/Scene/StepPhase.h"

namespace Engine {

class Collider;
class Scene;
class SceneObject;
class Transform;
struct Collision;
struct TypeInfo;

/// A behaviour attached to one scene object. The scene calls the handlers below; a component
/// never owns a loop or a thread. Authored fields are listed in Reflect; everything else is
/// run-time state that starts fresh in clones.
///
/// Order within a frame: fixed steps (OnPhysicsStep of every component, the physics world's
/// step, then its collision, trigger and joint-break reports), OnUpdate, routines, OnAfterUpdate,
/// presentation, end-of-frame routines, deferred destruction. Fixed steps run by the type's
/// StepPhase, then creation order; every other handler runs in creation order.
class Component : public Object {
 public:
  ~Component() override;

  SceneObject& GetSceneObject() const { return *_Owner; }
  Transform& GetTransform() const;
  Scene& GetScene() const;

  /// The component's own switch; handlers run only while it and its object are active.
  bool Enabled() const { return _Enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  /// The registered type name (as used in data files), or "" for an unregistered type.
  std::string_view TypeName() const;
  /// Whether its type overrides any of the handlers in `handlerBits` (HandlerBit values); a type
  /// the registry does not know counts as overriding them all.
  bool Handles(std::uint32_t handlerBits) const { return (_Handlers & handlerBits) != 0; }

  /// Authored fields; derived types call their base first.
  virtual void Reflect(FieldVisitor& visitor);

  /// Once its authored fields are read from a data file (a scene, a template or a clone) and
  /// its references resolved, before anything runs, in scenes that never run too. Returns what
  /// is wrong with the authored values, "" when nothing: the reader logs it as one error line
  /// naming the file and the object, so checking content counts it.
  virtual std::string OnLoaded() { return {}; }

  // Lifecycle handlers. Public so the type registry can tell which ones a type overrides.
  virtual void OnCreate() {}       ///< once, when first active in a live scene or instantiated
  virtual void OnEnable() {}       ///< each time it becomes active and enabled
  virtual void OnStart() {}        ///< once, just before its first update
  virtual void OnPhysicsStep() {}  ///< every fixed step, before the physics world steps
  virtual void OnUpdate() {}       ///< every frame
  virtual void OnAfterUpdate() {}  ///< every frame, after all OnUpdate and routines
  virtual void OnDisable() {}      ///< each time it stops being active and enabled
  virtual void OnDestroy() {}      ///< once, when destroyed, if OnCreate ran

  virtual void OnCollisionBegin(const Collision& /*collision*/) {}
  virtual void OnCollisionContinue(const Collision& /*collision*/) {}
  virtual void OnCollisionEnd(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnJointBreak(float /*breakForce*/) {}

  // Conveniences over the owning object and scene.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  /// Starts a routine owned by this component; it stops when the component is disabled or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  /// Deferred to the end of the frame; the handle stays live until then.
  void Destroy(Object& target) const;

 protected:
  Component() = default;

 private:
  friend class Scene;
  friend class SceneObject;

  enum class Stage : std::uint8_t { Constructed, Created, Started, Destroyed };

  SceneObject* _Owner = nullptr;
  const TypeInfo* _Type = nullptr;
  std::uint32_t _Handlers = 0;  ///< bit set of overridden handlers, from the registry
  StepPhase _Phase = StepPhase::Default;
  Stage _Stage = Stage::Constructed;
  bool _Enabled = true;
  bool _Live = false;           ///< OnEnable has run and OnDisable has not
  bool _PendingStart = false;
  bool _DestroyQueued = false;
};

}  // namespace Engine
