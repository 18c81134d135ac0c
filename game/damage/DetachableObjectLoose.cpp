// DetachableObject from the moment it comes loose: its own body, the hinge, and tearing off.

#include <glm/geometric.hpp>

#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "damage/DetachableObject.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

namespace {
constexpr float MaxHingeDriftSquared = 0.25f;  // m², the hinge drifted 0.5 m from where it was fitted
}  // namespace

// Turns a fitted part into one with its own body. OnStart runs first because the test below reads
// the state it may change, and a refused or already loose part leaves here. The body is made
// before the parent is looked up, so a part with no parent body still becomes a free one.
void DetachableObject::SetAsLoose() {
  OnStart();
  if (_IsLoose || _Refused) return;
  _IsLoose = true;
  MakeBody();
  Engine::Rigidbody* parentBody = _ParentBody.Get();
  if (!parentBody) {
    GetTransform().SetParent(nullptr, true);
    return;
  }
  // The wheels of the body it hangs on must not take the panel for ground.
  if (auto* vehicle = parentBody->GetComponent<VehicleController>()) vehicle->IgnoreInWheels(*_RB);
  // The part's weight moves to its own body instead of counting twice: a 1200 kg car losing a 20
  // kg panel goes on with 1180 kg.
  parentBody->SetMass(parentBody->Mass - Mass);
  // The new body takes over the motion of the point it sat at, turning included; starting from
  // rest, it would jerk at the hinge of a moving car.
  _RB->SetVelocity(parentBody->GetPointVelocity(GetTransform().Position()));
  _RB->SetAngularVelocity(parentBody->AngularVelocity());
  if (!Joints.empty()) HangOnHinge(*parentBody);
}

void DetachableObject::MakeBody() {
  auto* body = GetSceneObject().AddComponent<Engine::Rigidbody>();
  body->SetMass(Mass);
  body->Drag = Drag;
  body->AngularDrag = AngularDrag;
  _RB = body;
  for (const Engine::Handle<Engine::Collider>& collider : _Colliders) {
    if (collider) collider->SetEnabled(true);
  }
}

// Picks one of the authored set-ups at random and builds the hinge from it. Joints must not be
// empty, which SetAsLoose checks.
void DetachableObject::HangOnHinge(Engine::Rigidbody& parentBody) {
  const int count = static_cast<int>(Joints.size());
  _chosenJoint = Joints[static_cast<std::size_t>(GetScene().GetRuntime().GetRandom().Range(0, count))];
  auto* hinge = GetSceneObject().AddComponent<Engine::HingeJoint>();
  hinge->ConnectedBody = &parentBody;
  _chosenJoint.ApplyTo(*hinge, _InitialPos);
  hinge->BreakForce = BreakForce;
  _Hinge = hinge;
  // Stays set when _Hinge goes empty, which lets OnUpdate tell a part that lost its hinge from one
  // that never had any.
  _HasHinge = true;
  const Engine::Transform& transform = GetTransform();
  if (const Engine::Transform* parent = transform.Parent()) {
    // The hinge point is kept in the parent's space, so it travels with the car and IsStretched
    // can measure drift against it.
    _OnStartJointPos = parent->InverseTransformPoint(transform.TransformPoint(_chosenJoint.hingeAnchor));
  }
}

void DetachableObject::OnUpdate() {
  if (!_IsLoose || _IsDetached) return;
  if (!_ChildsIsDestroyed) KillChilds();
  if (!_HasHinge) return;  // a free part has nothing to tear off from
  const bool stretched = IsStretched();
  // ApplyAirflow dereferences _Hinge, hence the test before it. With the hinge gone, IsStretched
  // has already answered true and the part tears off anyway.
  const bool timeUp = _Hinge && ApplyAirflow();
  if (stretched || timeUp) OnJointBreak(0);
}

void DetachableObject::KillChilds() {
  for (const Engine::Handle<DamageableObject>& child : _DestroyableChilds) {
    if (child) child->Kill();
  }
  _ChildsIsDestroyed = true;
}

bool DetachableObject::IsStretched() const {
  const Engine::HingeJoint* hinge = _Hinge.Get();
  if (!hinge) return true;
  const Engine::Transform& transform = GetTransform();
  const Engine::Transform* parent = transform.Parent();
  if (!parent) return false;
  // Both points are the same hinge point in world space, once as the parent carries it and once as
  // the part does. A gap of 0.4 m gives 0.16 and holds; 0.6 m gives 0.36 and tears.
  const glm::vec3 offset = parent->TransformPoint(_OnStartJointPos) - transform.TransformPoint(hinge->Anchor);
  return glm::dot(offset, offset) > MaxHingeDriftSquared;
}

bool DetachableObject::ApplyAirflow() {
  const VehicleController* vehicle = _Vehicle.Get();
  if (!_chosenJoint.UseDetachSpeed || !vehicle) return false;
  const float speed = vehicle->CurrentSpeed();
  // The product is 1 when the car moves the way the airflow acts: carDirection -1 while reversing
  // (-1) gives 1.
  const int direction = _chosenJoint.carDirection * vehicle->VehicleDirection();
  Engine::HingeJoint& hinge = *_Hinge;
  hinge.Spring = _chosenJoint.AirflowSpring(_chosenJoint.AirflowFactor(speed), direction);
  hinge.UseSpring = true;
  if (speed > _chosenJoint.maxDetachSpeed && direction >= 0) {
    _DetachTimer += GetScene().GetRuntime().GetTime().DeltaTime;
    return _DetachTimer >= _chosenJoint.DetachTime;
  }
  // Only an unbroken stretch counts: with DetachTime 2, 1.5 s above the speed followed by one
  // slower update starts again from 0.
  _DetachTimer = 0;
  return false;
}

void DetachableObject::OnJointBreak(float /*breakForce*/) {
  // A part tears off once, whether the call comes from OnUpdate or from elsewhere.
  if (_IsDetached) return;
  TearOff();
}

void DetachableObject::TearOff() {
  SetEnabled(false);
  _IsDetached = true;
  if (Engine::HingeJoint* hinge = _Hinge.Get()) {
    hinge->SetEnabled(false);  // stop holding at once, not at the end of the frame
    Destroy(*hinge);
    // Only a part torn from a live hinge is slowed: 20 m/s becomes 10.
    if (Engine::Rigidbody* body = _RB.Get()) body->SetVelocity(body->Velocity() * 0.5f);
  }
  _Hinge = nullptr;
  GetTransform().SetParent(nullptr, true);
}

}  // namespace Torvan
