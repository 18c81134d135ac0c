#pragma once
// A hinged body panel: fitted rigidly on the vehicle, loose on a hinge after enough impacts, then
// torn off as a free body.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Gizmos.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"
#include "damage/DamageableObject.h"
#include "damage/DetachableObjectHost.h"
#include "damage/IDetachableDamage.h"
#include "damage/PartJoint.h"

namespace Torvan {

class VehicleController;

/// Sits on the part's own object, below the vehicle's body. Fitted, its colliders belong to the
/// vehicle's body; loose, it gets a body of its own hinged to the vehicle's body on one of Joints
/// picked by the runtime's random source, kills the damageable parts on it, and hands the
/// collisions of its body to the vehicle; torn off (the hinge overloaded, drifted over 0.5 m from
/// where it was fitted, or held above an airflow set-up's speed), it leaves the vehicle's tree and
/// falls as a free body that no longer reports to the vehicle. A part never becomes fitted again.
///
/// A set-up of Joints that cannot make a hinge (zero or non-finite axis, non-finite anchor) is one
/// error line naming the part and the set-up; the part then stays fitted for good.
class DetachableObject : public Engine::Component, public IDetachableDamage, public Engine::IGizmoSource {
 public:
  // ---- authored ----
  /// kg, > 0: mass of the loose part's body; also taken off the vehicle's body as it comes loose.
  float Mass = 0.1f;
  /// 1/s, linear drag of the loose part.
  float Drag = 0;
  /// 1/s, angular drag of the loose part.
  float AngularDrag = 0.05f;
  /// Strength against impacts; 0 makes the part loose on its first frame, below 0 impacts never
  /// loosen it.
  float LooseForce = 1;
  /// N, force at which the physics engine breaks the hinge.
  float BreakForce = 25;
  /// Candidate hinge set-ups, each equally likely. Empty: a loose part is a free body that keeps
  /// its place in the tree and never counts as torn off.
  std::vector<PartJoint> Joints;
  /// Points in the part's local space at which the vehicle's deformation measures impacts.
  std::vector<glm::vec3> DamageCheckPoints{glm::vec3(0)};
  /// Impacts wear the strength down (a sum); off, each impact is tested against LooseForce alone.
  bool UseLoseHealth = true;

  void Reflect(Engine::FieldVisitor& v) override;
  /// A hinge set-up that cannot make a hinge, for the reader to report.
  std::string OnLoaded() override;
  /// Finds the partners (children, colliders, the vehicle's body, damage controller and vehicle)
  /// and records InitialPos and LooseHealth; loosens the part at once when LooseForce is 0.
  void OnStart() override;
  /// While loose and attached: kills the damageable children once, then tears the part off when
  /// its hinge is gone or drifted, or the airflow timer ran out.
  void OnUpdate() override;
  /// The hinge broke: the part tears off.
  void OnJointBreak(float breakForce) override;
  /// A collision of the loose part's own body: passed to the damage controller as a first contact
  /// and to the vehicle's own collision handler. Ignored when fitted or torn off.
  void OnCollisionBegin(const Engine::Collision& collision) override;

  /// An impact of strength `force` reached one of DamageCheckPoints. Nothing when the part is
  /// loose already or LooseForce <= 0; NaN is one error line and nothing else.
  void SetDamageForce(float force) override;
  std::span<const glm::vec3> GetDamageCheckPoints() const override { return DamageCheckPoints; }
  /// Makes the part loose now; nothing when it is loose already or its set-ups were refused.
  void SetAsLoose();
  /// While selected: each set-up of Joints as a line along its axis through its anchor, and each
  /// of DamageCheckPoints as a small green wire sphere, where the part is now.
  void DrawGizmos(Engine::GizmoSink& sink, bool selected) const override;

  // ---- run-time state ----
  /// The part hangs on its hinge (or is free).
  bool IsLoose() const { return _IsLoose; }
  /// The part has torn off.
  bool IsDetached() const { return _IsDetached; }
  /// The hinge while the part hangs on it.
  Engine::HingeJoint* Hinge() const { return _Hinge.Get(); }
  /// The part's local position at start.
  const glm::vec3& InitialPos() const { return _InitialPos; }
  /// Remaining strength while UseLoseHealth; LooseForce at start.
  float LooseHealth() const { return _LooseHealth; }
  /// The hinge set-up in use once loose on a hinge; a default set-up before.
  const PartJoint& chosenJoint() const { return _chosenJoint; }
  /// s spent above the chosen set-up's maxDetachSpeed, reset when the speed drops.
  float DetachTimer() const { return _DetachTimer; }
  /// The damageable children have been killed.
  bool ChildsIsDestroyed() const { return _ChildsIsDestroyed; }
  /// The hinge point, in the parent's local space, when the part came loose.
  const glm::vec3& OnStartJointPos() const { return _OnStartJointPos; }
  /// The part's own node.
  Engine::Transform& TR() const { return GetTransform(); }
  /// The part's own body; absent until loose.
  Engine::Rigidbody* RB() const { return _RB.Get(); }
  /// The vehicle's body: that of the highest ancestor with one.
  Engine::Rigidbody* ParentBody() const { return _ParentBody.Get(); }
  /// The nearest damage controller on this object or above.
  IDetachableObjectHost* VehicleDamageController() const { return _VehicleDamageController.Get(); }
  /// The vehicle on the damage controller's object.
  VehicleController* Vehicle() const;
  /// Every damageable part on this object and below (active ones at start).
  const std::vector<Engine::Handle<DamageableObject>>& DestroyableChilds() const { return _DestroyableChilds; }
  /// Every collider on this object and below (on active objects, enabled or not), enabled when loose.
  const std::vector<Engine::Handle<Engine::Collider>>& Colliders() const { return _Colliders; }

 private:
  void FindPartners();
  /// True, with one error line unless already said at load, when a set-up cannot make a hinge.
  bool RefuseBadJoints();
  void MakeBody();
  void HangOnHinge(Engine::Rigidbody& parentBody);
  void KillChilds();
  bool IsStretched() const;
  /// Bends the hinge with the vehicle's speed; true when the part must tear off.
  bool ApplyAirflow();
  void TearOff();

  Engine::Handle<Engine::Rigidbody> _RB;
  Engine::Handle<Engine::Rigidbody> _ParentBody;
  Engine::Handle<Engine::HingeJoint> _Hinge;
  Engine::Handle<IDetachableObjectHost> _VehicleDamageController;
  Engine::Handle<VehicleController> _Vehicle;
  std::vector<Engine::Handle<DamageableObject>> _DestroyableChilds;
  std::vector<Engine::Handle<Engine::Collider>> _Colliders;
  PartJoint _chosenJoint;
  glm::vec3 _InitialPos{0};
  glm::vec3 _OnStartJointPos{0};
  float _LooseHealth = 0;
  float _DetachTimer = 0;
  bool _Started = false;
  bool _Refused = false;          // a set-up cannot make a hinge: the part stays fitted
  bool _ProblemReported = false;  // said by the reader already
  bool _HasHinge = false;         // it hung on a hinge once, so a missing one means torn off
  bool _IsLoose = false;
  bool _IsDetached = false;
  bool _ChildsIsDestroyed = false;
};

}  // namespace Torvan
