// Turning Bullet's contact manifolds and joint feedback into begin / continue / end reports.

#include <algorithm>
#include <iterator>

#include "BulletMath.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

// Bullet keeps points a little apart before dropping them; those are not touching yet.
constexpr float TouchDistance = 0.01f;

struct PairContacts {
  PhysicsInternals::PairInfo Info;
  Collision ForA;  // as seen by A
  Collision ForB;
};

glm::vec3 VelocityAt(const BodyState& state, const btVector3& point) {
  const btRigidBody* body = state.RigidBody();
  if (!body) return glm::vec3(0);
  return ToGlm(state.StepStartLinear + state.StepStartAngular.cross(point - body->getCenterOfMassPosition()));
}

bool IsTriggerState(const BodyState& state) { return state.Single && state.Single->IsTrigger; }

void FillOther(Collision& record, const BodyState& other, Collider* otherCollider) {
  record.OtherCollider.Reset(otherCollider);
  record.OtherRigidbody.Reset(other.Body);
  record.OtherObject.Reset(other.Receiver());
}

void AddManifold(PairContacts& pair, const btPersistentManifold& manifold, bool swapped) {
  for (int i = 0; i < manifold.getNumContacts(); ++i) {
    const btManifoldPoint& point = manifold.getContactPoint(i);
    if (point.getDistance() > TouchDistance) continue;
    // Bullet's normal points from body 1 towards body 0.
    const btVector3 normalOnB = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
    const btVector3& onA = swapped ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
    const btVector3& onB = swapped ? point.getPositionWorldOnA() : point.getPositionWorldOnB();
    Collider* colliderA = pair.Info.A->ColliderAt(swapped ? point.m_index1 : point.m_index0);
    Collider* colliderB = pair.Info.B->ColliderAt(swapped ? point.m_index0 : point.m_index1);
    if (pair.ForA.Contacts.empty()) {
      const glm::vec3 relative = VelocityAt(*pair.Info.B, onB) - VelocityAt(*pair.Info.A, onA);
      pair.ForA.RelativeVelocity = relative;
      pair.ForB.RelativeVelocity = -relative;
      FillOther(pair.ForA, *pair.Info.B, colliderB);
      FillOther(pair.ForB, *pair.Info.A, colliderA);
    }
    ContactPoint forA;
    forA.Point = ToGlm(onB);
    forA.Normal = ToGlm(normalOnB);
    forA.Separation = point.getDistance();
    forA.ThisCollider.Reset(colliderA);
    forA.OtherCollider.Reset(colliderB);
    pair.ForA.Contacts.push_back(forA);
    ContactPoint forB = forA;
    forB.Point = ToGlm(onA);
    forB.Normal = -forA.Normal;
    std::swap(forB.ThisCollider, forB.OtherCollider);
    pair.ForB.Contacts.push_back(forB);
  }
}

btVector3 ManifoldImpulse(const btPersistentManifold& manifold, bool swapped) {
  btVector3 sum(0, 0, 0);
  for (int i = 0; i < manifold.getNumContacts(); ++i) {
    const btManifoldPoint& point = manifold.getContactPoint(i);
    sum += point.m_normalWorldOnB * point.getAppliedImpulse();
  }
  return swapped ? -sum : sum;
}

// The two states of a manifold, older first; false when it is not a pair we report.
bool OrderedPair(const btPersistentManifold& manifold, BodyState*& a, BodyState*& b, bool& swapped) {
  auto* first = static_cast<BodyState*>(manifold.getBody0()->getUserPointer());
  auto* second = static_cast<BodyState*>(manifold.getBody1()->getUserPointer());
  if (!first || !second || first == second || manifold.getNumContacts() == 0) return false;
  swapped = second->Id < first->Id;
  a = swapped ? second : first;
  b = swapped ? first : second;
  return true;
}

PendingReport MakeReport(PendingReport::Kind kind, const BodyState& receiver) {
  PendingReport report;
  report.What = kind;
  report.Receiver.Reset(receiver.Receiver());
  return report;
}

// Every pair in contact after this step, with its contacts and the impulse of all sub-steps.
std::map<PhysicsInternals::PairKey, PairContacts> TouchingPairs(PhysicsInternals& in) {
  std::map<PhysicsInternals::PairKey, PairContacts> now;
  const int manifolds = in.Dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold& manifold = *in.Dispatcher.getManifoldByIndexInternal(m);
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    bool swapped = false;
    if (!OrderedPair(manifold, a, b, swapped)) continue;
    const bool trigger = IsTriggerState(*a) || IsTriggerState(*b);
    // A trigger riding on a body does not report the body it rides on.
    if (trigger && a->Single && b->Body && a->Single->AttachedRigidbody() == b->Body) continue;
    if (trigger && b->Single && a->Body && b->Single->AttachedRigidbody() == a->Body) continue;
    PairContacts& pair = now[{a->Id, b->Id}];
    pair.Info = {a, b, trigger};
    AddManifold(pair, manifold, swapped);
  }
  std::erase_if(now, [](const auto& entry) { return entry.second.ForA.Contacts.empty(); });
  for (auto& [key, pair] : now) {
    const auto impulse = in.Impulses.find(key);
    if (impulse == in.Impulses.end()) continue;
    pair.ForA.Impulse = ToGlm(impulse->second);
    pair.ForB.Impulse = -pair.ForA.Impulse;
  }
  return now;
}

void QueuePair(PhysicsInternals& in, PendingReport toA, PendingReport toB) {
  in.Reports.push_back(std::move(toA));
  in.Reports.push_back(std::move(toB));
}

void QueueReports(PhysicsInternals& in, const PairContacts& pair, bool began) {
  using Kind = PendingReport::Kind;
  const Kind kind = pair.Info.Trigger ? Kind::TriggerEnter : began ? Kind::CollisionBegin : Kind::CollisionContinue;
  PendingReport toA = MakeReport(kind, *pair.Info.A);
  PendingReport toB = MakeReport(kind, *pair.Info.B);
  if (pair.Info.Trigger) {
    toA.Other = pair.ForA.OtherCollider;
    toB.Other = pair.ForB.OtherCollider;
  } else {
    toA.Record = pair.ForA;
    toB.Record = pair.ForB;
  }
  QueuePair(in, std::move(toA), std::move(toB));
}

// Begins and continues of collisions, enters of triggers (a trigger has no continue), for at most
// `budget` pairs: begins first (a new contact matters more than one going on), each in pair
// order. A new pair past the budget leaves `now`, so it begins on a later step instead of
// continuing without a begin. Returns how many were left out.
int QueueContinuing(PhysicsInternals& in, std::map<PhysicsInternals::PairKey, PairContacts>& now, int budget) {
  int dropped = 0;
  for (const bool begins : {true, false}) {
    for (auto it = now.begin(); it != now.end();) {
      const bool began = !in.Touching.contains(it->first);
      if (began != begins || (it->second.Info.Trigger && !began)) {
        ++it;
      } else if (budget <= 0) {
        ++dropped;
        it = began ? now.erase(it) : std::next(it);
      } else {
        --budget;
        QueueReports(in, it->second, began);
        ++it;
      }
    }
  }
  return dropped;
}

// Pairs that touched after the last step and do not now.
void QueueEnded(PhysicsInternals& in, const std::map<PhysicsInternals::PairKey, PairContacts>& now) {
  using Kind = PendingReport::Kind;
  for (const auto& [key, info] : in.Touching) {
    // A side destroyed since the last flush has no one left to tell.
    if (now.contains(key) || info.A->Dead || info.B->Dead) continue;
    const Kind kind = info.Trigger ? Kind::TriggerExit : Kind::CollisionEnd;
    PendingReport toA = MakeReport(kind, *info.A);
    PendingReport toB = MakeReport(kind, *info.B);
    Collider* colliderA = info.A->ColliderAt(0);
    Collider* colliderB = info.B->ColliderAt(0);
    toA.Other.Reset(colliderB);
    toB.Other.Reset(colliderA);
    FillOther(toA.Record, *info.B, colliderB);
    FillOther(toB.Record, *info.A, colliderA);
    QueuePair(in, std::move(toA), std::move(toB));
  }
}

}  // namespace

void PhysicsWorld::AccumulateImpulses() {
  PhysicsInternals& in = *_Internals;
  const int manifolds = in.Dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold& manifold = *in.Dispatcher.getManifoldByIndexInternal(m);
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    bool swapped = false;
    if (!OrderedPair(manifold, a, b, swapped)) continue;
    auto [it, added] = in.Impulses.try_emplace({a->Id, b->Id}, 0, 0, 0);
    it->second += ManifoldImpulse(manifold, swapped);
  }
}

void PhysicsWorld::GatherContacts() {
  PhysicsInternals& in = *_Internals;
  std::map<PhysicsInternals::PairKey, PairContacts> now = TouchingPairs(in);
  const int budget = std::max(Limits().MaxContactReports, 1);
  const int dropped = QueueContinuing(in, now, budget);
  in.ReportLimit.Note(dropped > 0, now.size(), budget, "MaxContactReports",
                      [] { return "the step's further collisions are not reported"; });
  QueueEnded(in, now);
  in.Touching.clear();
  for (auto& [key, pair] : now) in.Touching[key] = pair.Info;
}

void PhysicsWorld::CheckJoints() {
  PhysicsInternals& in = *_Internals;
  for (std::size_t i = 0; i < in.Joints.size();) {
    JointState& state = *in.Joints[i];
    Joint& joint = *state.Source;
    joint._Force = ToGlm(state.Feedback.m_appliedForceBodyA);
    joint._Torque = ToGlm(state.Feedback.m_appliedTorqueBodyA);
    const float force = glm::length(joint._Force);
    const float torque = glm::length(joint._Torque);
    if (force <= joint.BreakForce && torque <= joint.BreakTorque) {
      ++i;
      continue;
    }
    joint._Broken = true;
    PendingReport report;
    report.What = PendingReport::Kind::JointBreak;
    report.Receiver.Reset(&joint.GetSceneObject());
    report.BreakForce = force;
    in.Reports.push_back(std::move(report));
    in.World.removeConstraint(state.Native.get());
    in.Joints.erase(in.Joints.begin() + static_cast<std::ptrdiff_t>(i));
    // A broken joint is gone for good; its object hears about it first.
    joint.GetScene().Destroy(joint);
  }
}

}  // namespace Engine
