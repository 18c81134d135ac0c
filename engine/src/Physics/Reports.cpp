// Turning Bullet's contact manifolds and joint feedback into begin / continue / end reports.

#include <algorithm>

#include "BulletMath.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

// Bullet keeps points a little apart before dropping them; those are not touching yet.
constexpr float TouchDistance = 0.01f;

using PairContacts = ContactStore::PairContacts;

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

// A record slot made ready for a new collision; the slot's contact list keeps its capacity.
std::uint32_t TakeRecord(ContactStore& store) {
  if (store.RecordsUsed == store.Records.size()) store.Records.emplace_back();
  Collision& record = store.Records[store.RecordsUsed];
  record.Contacts.clear();
  record.RelativeVelocity = glm::vec3(0);
  record.Impulse = glm::vec3(0);
  return static_cast<std::uint32_t>(store.RecordsUsed++);
}

void AddContact(Collision& record, const btVector3& point, const btVector3& normal, float separation,
                Collider* thisCollider, Collider* otherCollider) {
  ContactPoint& contact = record.Contacts.emplace_back();
  contact.Point = ToGlm(point);
  contact.Normal = ToGlm(normal);
  contact.Separation = separation;
  contact.ThisCollider.Reset(thisCollider);
  contact.OtherCollider.Reset(otherCollider);
}

// The first touching contact of a pair: the other side and the relative velocity of each record.
void StartPair(ContactStore& store, PairContacts& pair, const btVector3& onA, const btVector3& onB,
               Collider* colliderA, Collider* colliderB) {
  pair.Touches = true;
  pair.FirstA = colliderA;
  pair.FirstB = colliderB;
  if (!pair.WantsA && !pair.WantsB) return;
  const glm::vec3 relative = VelocityAt(*pair.Info.B, onB) - VelocityAt(*pair.Info.A, onA);
  if (pair.WantsA) pair.RecordA = TakeRecord(store);
  if (pair.WantsB) pair.RecordB = TakeRecord(store);
  if (!pair.Began) store.ContinueRecords += static_cast<std::size_t>(pair.WantsA) + static_cast<std::size_t>(pair.WantsB);
  if (pair.WantsA) {
    Collision& forA = store.Records[pair.RecordA];
    forA.RelativeVelocity = relative;
    FillOther(forA, *pair.Info.B, colliderB);
  }
  if (pair.WantsB) {
    Collision& forB = store.Records[pair.RecordB];
    forB.RelativeVelocity = -relative;
    FillOther(forB, *pair.Info.A, colliderA);
  }
}

void AddManifold(ContactStore& store, PairContacts& pair, const btPersistentManifold& manifold, bool swapped) {
  for (int i = 0; i < manifold.getNumContacts(); ++i) {
    const btManifoldPoint& point = manifold.getContactPoint(i);
    if (point.getDistance() > TouchDistance) continue;
    // Bullet's normal points from body 1 towards body 0.
    const btVector3 normalOnB = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
    const btVector3& onA = swapped ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
    const btVector3& onB = swapped ? point.getPositionWorldOnA() : point.getPositionWorldOnB();
    Collider* colliderA = pair.Info.A->ColliderAt(swapped ? point.m_index1 : point.m_index0);
    Collider* colliderB = pair.Info.B->ColliderAt(swapped ? point.m_index0 : point.m_index1);
    if (!pair.Touches) StartPair(store, pair, onA, onB, colliderA, colliderB);
    if (pair.WantsA) AddContact(store.Records[pair.RecordA], onB, normalOnB, point.getDistance(), colliderA, colliderB);
    if (pair.WantsB) AddContact(store.Records[pair.RecordB], onA, -normalOnB, point.getDistance(), colliderB, colliderA);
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

template <class Entry>
auto FindPair(std::vector<Entry>& sorted, const ContactStore::PairKey& key) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                                   [](const Entry& entry, const ContactStore::PairKey& k) { return entry.Key < k; });
  return it != sorted.end() && it->Key == key ? it : sorted.end();
}

// Whether a component of the state's receiver handles continues; looked at once a gathering,
// so components added or removed since are seen.
bool WantsContinue(BodyState& state, std::uint64_t gathering) {
  if (state.ContinueAskedAt != gathering) {
    state.ContinueAskedAt = gathering;
    const SceneObject* receiver = state.Receiver();
    state.WantsContinue = receiver && std::any_of(receiver->Components().begin(), receiver->Components().end(),
                                                  [](const auto& c) { return c->Handles(HandlesCollisionContinue); });
  }
  return state.WantsContinue;
}

PendingReport MakeReport(PendingReport::Kind kind, const BodyState& receiver) {
  PendingReport report;
  report.What = kind;
  report.Receiver.Reset(receiver.Receiver());
  return report;
}

// This step's manifolds of pairs we report, grouped by pair and in Bullet's order within one.
void CollectManifolds(PhysicsInternals& in) {
  std::vector<ContactStore::ManifoldRef>& refs = in.Contacts.Manifolds;
  refs.clear();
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
    refs.push_back({{a->Id, b->Id}, m, swapped, {a, b, trigger}});
  }
  std::sort(refs.begin(), refs.end(), [](const auto& x, const auto& y) {
    return x.Key != y.Key ? x.Key < y.Key : x.Index < y.Index;
  });
}

// Adds each manifold's impulse to its pair, in the order they came, so the sums are those of
// adding them up sub-step by sub-step.
void AddImpulses(ContactStore& store) {
  for (const ContactStore::ManifoldImpulse& entry : store.Impulses) {
    const auto pair = FindPair(store.Now, entry.Key);
    if (pair != store.Now.end()) pair->Impulse += entry.Impulse;
  }
  for (PairContacts& pair : store.Now) {
    const glm::vec3 impulse = ToGlm(pair.Impulse);
    if (pair.RecordA != PendingReport::NoRecord) store.Records[pair.RecordA].Impulse = impulse;
    if (pair.RecordB != PendingReport::NoRecord) store.Records[pair.RecordB].Impulse = -impulse;
  }
}

// Every pair in contact after this step, with its contacts and the impulse of all sub-steps.
void TouchingPairs(PhysicsInternals& in) {
  ContactStore& store = in.Contacts;
  CollectManifolds(in);
  store.Now.clear();
  store.ContinueRecords = 0;
  ++store.Gathers;
  const auto& refs = store.Manifolds;
  for (std::size_t i = 0; i < refs.size();) {
    PairContacts pair;
    pair.Key = refs[i].Key;
    pair.Info = refs[i].Info;
    pair.Began = FindPair(store.Touching, pair.Key) == store.Touching.end();
    // A trigger tells only who entered, and only when it enters; a begin goes to everyone.
    pair.WantsA = !pair.Info.Trigger && (pair.Began || WantsContinue(*pair.Info.A, store.Gathers));
    pair.WantsB = !pair.Info.Trigger && (pair.Began || WantsContinue(*pair.Info.B, store.Gathers));
    for (; i < refs.size() && refs[i].Key == pair.Key; ++i) {
      AddManifold(store, pair, *in.Dispatcher.getManifoldByIndexInternal(refs[i].Index), refs[i].Swapped);
    }
    if (pair.Touches) store.Now.push_back(pair);
  }
  AddImpulses(store);
}

void QueuePair(PhysicsInternals& in, PendingReport toA, PendingReport toB) {
  in.Reports.push_back(std::move(toA));
  in.Reports.push_back(std::move(toB));
}

// A trigger below a rigid body also tells the body's object, as the body's own colliders would:
// a car hears what enters the coupling volume at its hitch. Queued after the pair's own reports.
void AlsoToBody(PhysicsInternals& in, const PendingReport& report, const BodyState& state) {
  if (!state.Single || !state.Single->IsTrigger) return;
  Rigidbody* body = state.Single->AttachedRigidbody();
  if (!body || &body->GetSceneObject() == &state.Single->GetSceneObject()) return;
  PendingReport copy = report;
  copy.Receiver.Reset(&body->GetSceneObject());
  in.Reports.push_back(std::move(copy));
}

void QueueTriggerPair(PhysicsInternals& in, const ContactStore::PairInfo& info, PendingReport toA,
                      PendingReport toB) {
  const PendingReport copyA = toA;
  const PendingReport copyB = toB;
  QueuePair(in, std::move(toA), std::move(toB));
  AlsoToBody(in, copyA, *info.A);
  AlsoToBody(in, copyB, *info.B);
}

void QueueReports(PhysicsInternals& in, const PairContacts& pair) {
  using Kind = PendingReport::Kind;
  const Kind kind = pair.Info.Trigger ? Kind::TriggerEnter : pair.Began ? Kind::CollisionBegin : Kind::CollisionContinue;
  PendingReport toA = MakeReport(kind, *pair.Info.A);
  PendingReport toB = MakeReport(kind, *pair.Info.B);
  if (pair.Info.Trigger) {
    toA.Other.Reset(pair.FirstB);
    toB.Other.Reset(pair.FirstA);
  } else {
    toA.Record = pair.RecordA;
    toB.Record = pair.RecordB;
  }
  if (pair.Info.Trigger) {
    QueueTriggerPair(in, pair.Info, std::move(toA), std::move(toB));
    return;
  }
  if (pair.Began) {
    QueuePair(in, std::move(toA), std::move(toB));
    return;
  }
  if (pair.WantsA) in.Reports.push_back(std::move(toA));
  if (pair.WantsB) in.Reports.push_back(std::move(toB));
}

// Begins and continues of collisions, enters of triggers (a trigger has no continue), for at most
// `budget` pairs: begins first (a new contact matters more than one going on), each in pair
// order. A continue that neither side handles is no report and takes none of the budget. A new
// pair past the budget is dropped, so it begins on a later step instead of continuing without a
// begin. Returns how many were left out.
int QueueContinuing(PhysicsInternals& in, int budget) {
  int dropped = 0;
  for (const bool begins : {true, false}) {
    for (PairContacts& pair : in.Contacts.Now) {
      if (pair.Began != begins || (pair.Info.Trigger && !pair.Began)) continue;
      if (!pair.Began && !pair.WantsA && !pair.WantsB) continue;
      if (budget <= 0) {
        ++dropped;
        pair.Dropped = pair.Began;
        continue;
      }
      --budget;
      QueueReports(in, pair);
    }
  }
  return dropped;
}

// Pairs that touched after the last step and do not now.
void QueueEnded(PhysicsInternals& in) {
  using Kind = PendingReport::Kind;
  ContactStore& store = in.Contacts;
  auto now = store.Now.begin();
  for (const ContactStore::TouchingPair& was : store.Touching) {
    while (now != store.Now.end() && now->Key < was.Key) ++now;
    const bool still = now != store.Now.end() && now->Key == was.Key && !now->Dropped;
    const ContactStore::PairInfo& info = was.Info;
    // A side destroyed since the last flush has no one left to tell.
    if (still || info.A->Dead || info.B->Dead) continue;
    const Kind kind = info.Trigger ? Kind::TriggerExit : Kind::CollisionEnd;
    PendingReport toA = MakeReport(kind, *info.A);
    PendingReport toB = MakeReport(kind, *info.B);
    Collider* colliderA = info.A->ColliderAt(0);
    Collider* colliderB = info.B->ColliderAt(0);
    toA.Other.Reset(colliderB);
    toB.Other.Reset(colliderA);
    toA.Record = TakeRecord(store);
    toB.Record = TakeRecord(store);
    FillOther(store.Records[toA.Record], *info.B, colliderB);
    FillOther(store.Records[toB.Record], *info.A, colliderA);
    if (info.Trigger) QueueTriggerPair(in, info, std::move(toA), std::move(toB));
    else QueuePair(in, std::move(toA), std::move(toB));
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
    in.Contacts.Impulses.push_back({{a->Id, b->Id}, ManifoldImpulse(manifold, swapped)});
  }
}

void PhysicsWorld::GatherContacts() {
  PhysicsInternals& in = *_Internals;
  ContactStore& store = in.Contacts;
  TouchingPairs(in);
  const int budget = std::max(Limits().MaxContactReports, 1);
  const int dropped = QueueContinuing(in, budget);
  const auto kept = std::count_if(store.Now.begin(), store.Now.end(), [](const PairContacts& p) { return !p.Dropped; });
  in.ReportLimit.Note(dropped > 0, static_cast<std::size_t>(kept), budget, "MaxContactReports",
                      [] { return "the step's further collisions are not reported"; });
  QueueEnded(in);
  store.Touching.clear();
  for (const PairContacts& pair : store.Now) {
    if (!pair.Dropped) store.Touching.push_back({pair.Key, pair.Info});
  }
}

std::size_t PhysicsWorld::ContinueRecordsBuilt() const { return _Internals->Contacts.ContinueRecords; }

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
    // Both ends hear of it: the connected body's object too, when it is another one.
    Rigidbody* other = joint.ConnectedBody.Get();
    SceneObject* otherObject = other ? &other->GetSceneObject() : nullptr;
    if (otherObject && otherObject != &joint.GetSceneObject()) {
      PendingReport toOther = report;
      toOther.Receiver.Reset(otherObject);
      in.Reports.push_back(std::move(report));
      in.Reports.push_back(std::move(toOther));
    } else {
      in.Reports.push_back(std::move(report));
    }
    in.World.removeConstraint(state.Native.get());
    in.Joints.erase(in.Joints.begin() + static_cast<std::ptrdiff_t>(i));
    // A broken joint is gone for good; its object hears about it first.
    joint.GetScene().Destroy(joint);
  }
}

}  // namespace Engine
