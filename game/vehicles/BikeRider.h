#pragma once
// The rider of a motorbike: seated while riding, thrown off as a ragdoll in a crash, back in the
// seat when the bike is reset.

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "common/Action.h"

namespace Torvan {

class BikeController;

/// Sits on the bike or below it. On the bike's OnCrashAction the seated rider is switched off and
/// the ragdoll on (the ragdoll's own components take it out of the bike and hand it the bike's
/// motion); on ResetVehicleAction the ragdoll is switched off, put back where it was authored
/// below the bike, every part in its authored pose, and the seated rider is switched on again.
/// Without a bike among its ancestors (or authored): one error line, and it does nothing.
class BikeRider final : public Engine::Component {
 public:
  // ---- authored ----
  /// The bike; found among the ancestors when left empty.
  Engine::Handle<BikeController> Bike;
  /// Shown while riding; optional.
  Engine::Handle<Engine::SceneObject> SeatedRider;
  /// Inactive until a crash; optional.
  Engine::Handle<Engine::SceneObject> RagdollRider;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Finds the bike, records the ragdoll's authored poses and subscribes to the bike's events.
  void OnCreate() override;
  void OnDestroy() override;

  // ---- run-time state ----
  /// The rider has been thrown and the bike not reset since.
  bool Thrown() const { return _Thrown; }

 private:
  struct Pose {
    Engine::Handle<Engine::Transform> Part;
    glm::vec3 Position{0};
    glm::quat Rotation{1, 0, 0, 0};
  };
  void Throw();
  void Seat();

  bool _Thrown = false;
  Engine::Handle<Engine::Transform> _RagdollParent;
  std::vector<Pose> _RagdollPoses;  // the ragdoll root first, then every part below it
  Action<>::SubscriptionId _CrashSubscription = 0;
  Action<>::SubscriptionId _ResetSubscription = 0;
};

}  // namespace Torvan
