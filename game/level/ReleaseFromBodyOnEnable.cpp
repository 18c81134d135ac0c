#include "level/ReleaseFromBodyOnEnable.h"

#include <glm/common.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

namespace {

/// A joint with every axis free: it constrains nothing and switches collision off between the pair.
Engine::ConfigurableJoint* AddPassThrough(Engine::Rigidbody& body, Engine::Rigidbody& carrier) {
  auto* joint = body.GetSceneObject().AddComponent<Engine::ConfigurableJoint>();
  joint->XMotion = joint->YMotion = joint->ZMotion = Engine::JointMotion::Free;
  joint->AngularXMotion = joint->AngularYMotion = joint->AngularZMotion = Engine::JointMotion::Free;
  joint->EnableCollision = false;
  joint->ConnectedBody = &carrier;
  return joint;
}

std::vector<Engine::Bounds> ColliderBounds(const Engine::Rigidbody& body) {
  std::vector<Engine::Bounds> boxes;
  for (const Engine::Collider* collider : body.GetComponentsInChildren<Engine::Collider>()) {
    if (collider->Enabled() && !collider->IsTrigger && collider->AttachedRigidbody() == &body) boxes.push_back(collider->WorldBounds());
  }
  return boxes;
}

bool Intersect(const Engine::Bounds& a, const Engine::Bounds& b) {
  const glm::vec3 gap = glm::abs(a.Center - b.Center) - (a.Extents + b.Extents);
  return gap.x < 0 && gap.y < 0 && gap.z < 0;
}

}  // namespace

void ReleaseFromBodyOnEnable::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Carrier", Carrier);
}

void ReleaseFromBodyOnEnable::OnEnable() {
  Engine::Rigidbody* carrier = Carrier.Get();
  if (!carrier) {
    Engine::Log::Error("[{}.ReleaseFromBodyOnEnable] Without Carrier", GetSceneObject().Name);
    return;
  }
  // Read now: by the next step the carrier may already have hit what set this off.
  _AngularVelocity = carrier->AngularVelocity();
  for (Engine::Rigidbody* body : GetComponentsInChildren<Engine::Rigidbody>()) {
    if (body == carrier) continue;
    const glm::vec3 velocity = carrier->GetPointVelocity(body->GetTransform().Position());
    _Passing.push_back({body, velocity, AddPassThrough(*body, *carrier)});
  }
  _Handover = true;
}

void ReleaseFromBodyOnEnable::OnDisable() {
  for (Release& release : _Passing) EndPassThrough(release);
  _Passing.clear();
  _Handover = false;
}

void ReleaseFromBodyOnEnable::OnPhysicsStep() {
  const Engine::Rigidbody* carrier = Carrier.Get();
  for (std::size_t i = 0; i < _Passing.size();) {
    Release& release = _Passing[i];
    Engine::Rigidbody* body = release.Body.Get();
    if (body && _Handover) {
      body->SetVelocity(release.Velocity);
      body->SetAngularVelocity(_AngularVelocity);
    }
    if (body && carrier && Overlaps(*body, *carrier)) {
      ++i;
      continue;
    }
    EndPassThrough(release);
    _Passing.erase(_Passing.begin() + static_cast<std::ptrdiff_t>(i));
  }
  _Handover = false;
}

bool ReleaseFromBodyOnEnable::Overlaps(const Engine::Rigidbody& body, const Engine::Rigidbody& carrier) const {
  const std::vector<Engine::Bounds> carrierBoxes = ColliderBounds(carrier);
  for (const Engine::Bounds& box : ColliderBounds(body)) {
    for (const Engine::Bounds& other : carrierBoxes) {
      if (Intersect(box, other)) return true;
    }
  }
  return false;
}

void ReleaseFromBodyOnEnable::EndPassThrough(Release& release) const {
  if (Engine::ConfigurableJoint* joint = release.PassThrough.Get()) Destroy(*joint);
  release.PassThrough = nullptr;
}

}  // namespace Torvan
