/*
 * Swaps the seated rider for a ragdoll when the bike reports a crash and swaps them back when it
 * is reset. Creation records the ragdoll's parent and local poses before any throw can disturb
 * them, and the reset restores exactly that record. Both swaps run only from the bike's two
 * events, which are subscribed last in creation and dropped on destruction.
 */
#include "vehicles/BikeRider.h"

#include "Engine/Core/Log.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "vehicles/BikeController.h"

namespace Torvan {

namespace {

void Record(std::vector<Engine::Handle<Engine::Transform>>& parts, Engine::Transform& transform) {
  // The part goes in before its children, so the root is first; parts attached after creation are
  // not in the list.
  parts.emplace_back(&transform);
  for (Engine::Transform* child : transform.Children()) Record(parts, *child);
}

}  // namespace

void BikeRider::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Bike", Bike);
  v.Visit("SeatedRider", SeatedRider);
  v.Visit("RagdollRider", RagdollRider);
}

void BikeRider::OnCreate() {
  if (!Bike) Bike = GetComponentInParent<BikeController>();
  if (!Bike) {
    Engine::Log::Error("[{}] BikeRider without a BikeController", GetSceneObject().Name);
    return;
  }
  if (RagdollRider) {
    Engine::Transform& root = RagdollRider->GetTransform();
    _RagdollParent = root.Parent();
    std::vector<Engine::Handle<Engine::Transform>> parts;
    Record(parts, root);
    for (const auto& part : parts) _RagdollPoses.push_back({part, part->LocalPosition(), part->LocalRotation()});
  }
  _CrashSubscription = Bike->OnCrashAction.Add(*this, [this] { Throw(); });
  _ResetSubscription = Bike->ResetVehicleAction.Add(*this, [this] { Seat(); });
}

void BikeRider::OnDestroy() {
  // The handle may already be empty if the bike went first; there is then nothing to unsubscribe
  // from.
  if (BikeController* bike = Bike.Get()) {
    bike->OnCrashAction.Remove(_CrashSubscription);
    bike->ResetVehicleAction.Remove(_ResetSubscription);
  }
  _CrashSubscription = _ResetSubscription = 0;
}

void BikeRider::Throw() {
  _Thrown = true;
  if (SeatedRider) SeatedRider->SetActive(false);
  if (RagdollRider) RagdollRider->SetActive(true);
}

void BikeRider::Seat() {
  // A reset without a crash ends here, leaving the ragdoll untouched.
  if (!_Thrown) return;
  _Thrown = false;
  if (RagdollRider) {
    RagdollRider->SetActive(false);
    // The parent is restored before the poses, since the recorded root pose is local to it.
    RagdollRider->GetTransform().SetParent(_RagdollParent.Get(), false);
    for (const Pose& pose : _RagdollPoses) {
      if (!pose.Part) continue;
      pose.Part->SetLocalPosition(pose.Position);
      pose.Part->SetLocalRotation(pose.Rotation);
    }
    for (Engine::Rigidbody* body : RagdollRider->GetComponentsInChildren<Engine::Rigidbody>(true)) {
      // Without this the next throw could begin with motion left from the last crash.
      body->SetVelocity(glm::vec3(0));
      body->SetAngularVelocity(glm::vec3(0));
    }
  }
  if (SeatedRider) SeatedRider->SetActive(true);
}

}  // namespace Torvan
