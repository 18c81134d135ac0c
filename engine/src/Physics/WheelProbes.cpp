// The wheels' step: one broadphase query per vehicle serves the ground probes of all its wheels.

#include <algorithm>

#include "BulletMath.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/WheelCollider.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

struct GatherProxies final : btBroadphaseAabbCallback {
  std::vector<btBroadphaseProxy*>* Proxies = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    Proxies->push_back(const_cast<btBroadphaseProxy*>(proxy));
    return true;
  }
};

}  // namespace

void PhysicsWorld::SimulateWheels(float dt) {
  PhysicsInternals& in = *_Internals;
  // By index: a wheel's step may disable a wheel (a part torn off) and shrink the list.
  for (std::size_t i = 0; i < in.Wheels.size(); ++i) {
    const bool gather = Settings.ShareWheelProbes && (!in.Region.Owner || in.Wheels[i]->AttachedRigidbody() != in.Region.Owner);
    if (gather) GatherProbeRegion(i);
    in.Wheels[i]->Simulate(dt);
  }
  in.Region.Owner = nullptr;
}

void PhysicsWorld::GatherProbeRegion(std::size_t first) {
  PhysicsInternals& in = *_Internals;
  ProbeRegion& region = in.Region;
  region.Owner = nullptr;
  region.Proxies.clear();
  Rigidbody* body = in.Wheels[first]->AttachedRigidbody();
  if (!body) return;
  glm::vec3 low(0), high(0);
  bool any = false;
  // A vehicle's wheels register together, so they sit side by side in the list.
  for (std::size_t i = first; i < in.Wheels.size() && in.Wheels[i]->AttachedRigidbody() == body; ++i) {
    glm::vec3 min, max;
    if (!in.Wheels[i]->ProbeBounds(min, max)) continue;
    low = any ? glm::min(low, min) : min;
    high = any ? glm::max(high, max) : max;
    any = true;
  }
  if (!any) return;
  region.Min = ToBt(low);
  region.Max = ToBt(high);
  GatherProxies gather;
  gather.Proxies = &region.Proxies;
  in.Broadphase.aabbTest(region.Min, region.Max, gather);
  region.Owner = body;
}

}  // namespace Engine
