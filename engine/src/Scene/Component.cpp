/*
 * Gives a component its links to the owning object and scene, and passes enabling, routines and
 * destruction on to the scene, which runs the matching handlers.
 */
#include "Engine/Scene/Component.h"

#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _Owner->GetTransform(); }
Scene& Component::GetScene() const { return _Owner->GetScene(); }

void Component::SetEnabled(bool enabled) {
  if (_Enabled == enabled) return;
  // Stored before the scene is called, because ActivateComponent reads it. On an inactive object
  // only the flag changes, and OnEnable waits until the object becomes active.
  _Enabled = enabled;
  if (enabled) {
    if (_Owner->ActiveInHierarchy()) _Owner->GetScene().ActivateComponent(*this);
  } else {
    _Owner->GetScene().DeactivateComponent(*this);
  }
}

bool Component::IsActiveAndEnabled() const { return _Enabled && _Owner->ActiveInHierarchy(); }

std::string_view Component::TypeName() const {
  // typeid on the dereferenced object gives the most derived type; an unregistered type yields an
  // empty name.
  const TypeInfo* info = TypeRegistry::Instance().Find(typeid(*this));
  return info ? std::string_view(info->Name) : std::string_view{};
}

void Component::Reflect(FieldVisitor& /*visitor*/) {}

RoutineHandle Component::StartRoutine(Routine routine) { return GetScene().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { GetScene().StopRoutine(handle); }
void Component::StopAllRoutines() { GetScene().StopRoutinesOf(*this); }
void Component::Destroy(Object& target) const { GetScene().Destroy(target); }

}  // namespace Engine
