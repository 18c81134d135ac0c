#include "level/ReleaseFromBodyOnEnable.h"

#include <algorithm>

#include <glm/common.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

namespace {

/// A joint with every axis free: it constrains nothing and switches collision off between the pair.
Engine::ConfigurableJoint* AddPassThrough(Engine::Rigidbody& body, Engine::Rigidbody& other) {
  auto* joint = body.GetSceneObject().AddComponent<Engine::ConfigurableJoint>();
  joint->XMotion = joint->YMotion = joint->ZMotion = Engine::JointMotion::Free;
  joint->AngularXMotion = joint->AngularYMotion = joint->AngularZMotion = Engine::JointMotion::Free;
  joint->EnableCollision = false;
  joint->ConnectedBody = &other;
  return joint;
}

std::vector<Engine::Bounds> ColliderBounds(const Engine::Rigidbody& body) {
  std::vector<Engine::Bounds> boxes;
  for (const Engine::Collider* collider : body.GetComponentsInChildren<Engine::Collider>()) {
    if (collider->Enabled() && !collider->IsTrigger && collider->AttachedRigidbody() == &body) {
      boxes.push_back(collider->WorldBounds());
    }
  }
  return boxes;
}

bool Intersect(const Engine::Bounds& a, const Engine::Bounds& b) {
  const glm::vec3 gap = glm::abs(a.Center - b.Center) - (a.Extents + b.Extents);
  return gap.x < 0 && gap.y < 0 && gap.z < 0;
}

/// Whether any collider of `a` overlaps any collider of `b` (boxes around them, world).
bool Overlap(const Engine::Rigidbody& a, const Engine::Rigidbody& b) {
  const std::vector<Engine::Bounds> others = ColliderBounds(b);
  for (const Engine::Bounds& box : ColliderBounds(a)) {
    for (const Engine::Bounds& other : others) {
      if (Intersect(box, other)) return true;
    }
  }
  return false;
}

}  // namespace

void ReleaseFromBodyOnEnable::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Carrier", Carrier);
}

std::vector<Engine::Rigidbody*> ReleaseFromBodyOnEnable::CarrierBodies(Engine::Rigidbody& carrier) const {
  std::vector<Engine::Rigidbody*> bodies = carrier.GetComponentsInChildren<Engine::Rigidbody>();
  const Engine::Transform& own = GetTransform();
  std::erase_if(bodies, [&own](const Engine::Rigidbody* body) { return body->GetTransform().IsChildOf(own); });
  if (std::find(bodies.begin(), bodies.end(), &carrier) == bodies.end()) bodies.push_back(&carrier);
  return bodies;
}

void ReleaseFromBodyOnEnable::OnEnable() {
  Engine::Rigidbody* carrier = Carrier.Get();
  if (!carrier) {
    Engine::Log::Error("[{}.ReleaseFromBodyOnEnable] Without Carrier", GetSceneObject().Name);
    return;
  }
  // Read now: by the next step the carrier may already have hit what set this off.
  _AngularVelocity = carrier->AngularVelocity();
  const std::vector<Engine::Rigidbody*> carrierBodies = CarrierBodies(*carrier);
  for (Engine::Rigidbody* body : GetComponentsInChildren<Engine::Rigidbody>()) {
    if (std::find(carrierBodies.begin(), carrierBodies.end(), body) != carrierBodies.end()) continue;
    _Handovers.push_back({body, carrier->GetPointVelocity(body->GetTransform().Position())});
    for (Engine::Rigidbody* other : carrierBodies) _Passes.push_back({body, other, AddPassThrough(*body, *other)});
  }
}

void ReleaseFromBodyOnEnable::OnDisable() {
  for (Pass& pass : _Passes) EndPass(pass);
  _Passes.clear();
  _Handovers.clear();
}

void ReleaseFromBodyOnEnable::OnPhysicsStep() {
  for (const Handover& handover : _Handovers) {
    if (Engine::Rigidbody* body = handover.Body.Get()) {
      body->SetVelocity(handover.Velocity);
      body->SetAngularVelocity(_AngularVelocity);
    }
  }
  _Handovers.clear();
  // A body stays passing through all the carrier's bodies until it is clear of every one: one
  // still ahead of it (a panel at the front) must not stop it on the way out.
  std::vector<const Engine::Rigidbody*> inside;
  for (const Pass& pass : _Passes) {
    const Engine::Rigidbody* body = pass.Body.Get();
    const Engine::Rigidbody* other = pass.Other.Get();
    if (body && other && Overlap(*body, *other)) inside.push_back(body);
  }
  std::erase_if(_Passes, [this, &inside](Pass& pass) {
    if (pass.Body && std::find(inside.begin(), inside.end(), pass.Body.Get()) != inside.end()) return false;
    EndPass(pass);
    return true;
  });
}

void ReleaseFromBodyOnEnable::EndPass(Pass& pass) const {
  if (Engine::ConfigurableJoint* joint = pass.Joint.Get()) Destroy(*joint);
  pass.Joint = nullptr;
}

}  // namespace Torvan
