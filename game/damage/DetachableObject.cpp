/*
 * Decides when a fitted panel comes loose and passes on the collisions it has afterwards. OnStart
 * links the part to its children, colliders and vehicle and sets its strength; SetDamageForce then
 * spends that strength or compares each impact with it, and calls SetAsLoose when it gives way.
 * Hinge set-ups are checked at load and again at start, with a shared flag that keeps the problem
 * from being reported twice.
 */
#include "damage/DetachableObject.h"

#include <cmath>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "vehicles/VehicleController.h"

namespace Torvan {

namespace {

// The first set-up that cannot make a hinge, as "Joints[i].<problem>"; "" when all can.
std::string FirstJointProblem(const std::vector<PartJoint>& joints) {
  for (std::size_t i = 0; i < joints.size(); ++i) {
    if (std::string problem = joints[i].Problem(); !problem.empty()) return fmt::format("Joints[{}].{}", i, problem);
  }
  return {};
}

}  // namespace

void DetachableObject::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Mass", Mass);
  v.Visit("Drag", Drag);
  v.Visit("AngularDrag", AngularDrag);
  v.Visit("LooseForce", LooseForce);
  v.Visit("BreakForce", BreakForce);
  v.Visit("Joints", Joints);
  v.Visit("DamageCheckPoints", DamageCheckPoints);
  v.Visit("UseLoseHealth", UseLoseHealth);
}

std::string DetachableObject::OnLoaded() {
  std::string problem = FirstJointProblem(Joints);
  if (problem.empty()) return {};
  // The returned text is the report, so RefuseBadJoints still refuses the part at start but logs
  // nothing more.
  _ProblemReported = true;
  return problem + "; the part stays fitted";
}

void DetachableObject::OnStart() {
  // SetDamageForce also calls this, so a second run must not restore _LooseHealth and undo the
  // wear from earlier impacts.
  if (_Started) return;
  _Started = true;
  FindPartners();
  _InitialPos = GetTransform().LocalPosition();
  _LooseHealth = LooseForce;
  // Has to be settled before SetAsLoose below, which does nothing for a part whose set-ups were
  // refused.
  _Refused = RefuseBadJoints();
  if (LooseForce == 0) SetAsLoose();
}

void DetachableObject::FindPartners() {
  _DestroyableChilds.clear();
  for (DamageableObject* child : GetComponentsInChildren<DamageableObject>()) _DestroyableChilds.emplace_back(child);
  _Colliders.clear();
  for (Engine::Collider* collider : GetComponentsInChildren<Engine::Collider>()) _Colliders.emplace_back(collider);
  _ParentBody = nullptr;
  // The search begins at the parent, so a body on the part itself is never taken for the
  // vehicle's.
  for (Engine::Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
    if (auto* body = t->GetComponent<Engine::Rigidbody>()) _ParentBody = body;  // the highest one wins
  }
  _VehicleDamageController = GetComponentInParent<IDetachableObjectHost>();
  _Vehicle = nullptr;
  // The host interface is not a component type, so the cast recovers the component behind it,
  // through which the vehicle on the same object is found. Without a host, _Vehicle stays null.
  if (auto* host = dynamic_cast<Engine::Component*>(_VehicleDamageController.Get())) {
    _Vehicle = host->GetComponent<VehicleController>();
  }
}

bool DetachableObject::RefuseBadJoints() {
  const std::string problem = FirstJointProblem(Joints);
  if (problem.empty()) return false;
  if (!_ProblemReported) {
    Engine::Log::Error("DetachableObject \"{}\": {}; the part stays fitted", GetSceneObject().Name, problem);
    _ProblemReported = true;
  }
  return true;
}

VehicleController* DetachableObject::Vehicle() const { return _Vehicle.Get(); }

void DetachableObject::SetDamageForce(float force) {
  // Subtracting NaN would leave _LooseHealth NaN, and the test against 0 could then never succeed
  // again.
  if (std::isnan(force)) {
    Engine::Log::Error("DetachableObject \"{}\": impact force is NaN, ignored", GetSceneObject().Name);
    return;
  }
  OnStart();  // an impact may arrive in the physics step before the part's first frame
  if (_IsLoose || LooseForce <= 0) return;
  if (UseLoseHealth) {
    // With LooseForce 1, three impacts of 0.4 leave 0.6, 0.2 and -0.2, so the third loosens the
    // part; with UseLoseHealth off, none of them would.
    _LooseHealth -= force;
    if (_LooseHealth <= 0) SetAsLoose();
  } else if (force >= LooseForce) {
    SetAsLoose();
  }
}

void DetachableObject::OnCollisionBegin(const Engine::Collision& collision) {
  if (!_IsLoose || _IsDetached) return;
  // The two receivers are tested separately, since either may be absent; false marks this as a
  // first contact.
  if (IDetachableObjectHost* host = _VehicleDamageController.Get()) host->OnCollision(collision, false);
  if (VehicleController* vehicle = _Vehicle.Get()) vehicle->OnCollisionBegin(collision);
}

void DetachableObject::DrawGizmos(Engine::GizmoSink& sink, bool selected) const {
  if (!selected) return;
  static constexpr glm::vec4 Cyan{0, 1, 1, 1};
  static constexpr glm::vec4 Green{0, 1, 0, 1};
  static constexpr float CheckPointRadius = 0.05f;  // m
  const Engine::Transform& node = GetTransform();
  for (const PartJoint& joint : Joints) {
    const glm::vec3 axis = node.TransformDirection(joint.hingeAxis);
    // Starting half an axis before the anchor centres the line on it: a unit axis reaches 0.5 to
    // each side.
    sink.Ray(node.TransformPoint(joint.hingeAnchor) - 0.5f * axis, axis, Cyan);
  }
  for (const glm::vec3& point : DamageCheckPoints) sink.WireSphere(node.TransformPoint(point), CheckPointRadius, Green);
}

}  // namespace Torvan
