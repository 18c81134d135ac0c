/*
 * Hands ComPos to the rigid body once, in OnStart; changing ComPos afterwards moves nothing,
 * because nothing here applies it again.
 */
#include "vehicles/SetCOMRB.h"

#include "Engine/Core/Log.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

void SetCOMRB::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("ComPos", ComPos);
}

void SetCOMRB::OnStart() {
  if (auto* body = GetComponent<Engine::Rigidbody>()) {
    body->SetCenterOfMass(ComPos);
    return;
  }
  Engine::Log::Error("[{}.SetCOMRB] Without Rigidbody", GetSceneObject().Name);
  Destroy(*this);
}

}  // namespace Torvan
