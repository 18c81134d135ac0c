// Ray and sphere casts with layer masks.

#include <algorithm>
#include <cmath>
#include <span>

#include "BulletMath.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

// Answers ray and sphere queries against the Bullet world and turns the raw results into
// RaycastHit. A query first rejects a bad ray, calls Flush, then casts over the segment from..to,
// whose length is maxDistance, so a hit fraction times maxDistance is the distance. CastFilter is
// applied in two stages: to the whole object before its shape is tested, and to the single
// collider once a hit names it. The closest-ray query keeps two candidates, the nearest lone box
// found by SlabTest and Bullet's nearest hit on other shapes, and reports the one with the smaller
// fraction.
bool ValidRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) {
  const float length = glm::length(direction);
  // The callers normalize the direction after this check, so a near-zero length has to be refused
  // here. One NaN or infinite component makes the length non-finite, so testing the length covers
  // all three.
  return IsFinite(origin) && std::isfinite(length) && length > 1e-8f && std::isfinite(maxDistance) && maxDistance > 0;
}

// Decides, per collider, whether a cast may hit it.
struct CastFilter {
  std::uint32_t LayerMask = 0xffffffffu;
  std::span<const Rigidbody* const> Ignore;
  bool HitTriggers = false;

  bool Ignores(const Rigidbody* body) const {
    return body && std::find(Ignore.begin(), Ignore.end(), body) != Ignore.end();
  }
  // First stage, before the shape is tested. An object without a BodyState is skipped, which lets
  // HitCollider and FillHit use the state without a null check. Which child of a compound will be
  // hit is not known yet, so layers wait for the collider overload.
  bool Accepts(const btCollisionObject* object) const {
    const auto* state = static_cast<const BodyState*>(object->getUserPointer());
    if (!state) return false;
    if (Ignores(state->Body)) return false;
    if (state->Single && state->Single->IsTrigger && !HitTriggers) return false;
    return true;
  }
  bool Accepts(const Collider* collider) const {
    if (!collider) return false;
    const int layer = collider->GetSceneObject().Layer();
    // A trigger's own object need not carry the body the trigger is attached to, so the first
    // stage can miss it; the ignore list is checked again through the attached body.
    if (collider->IsTrigger && !Ignore.empty() && Ignores(collider->AttachedRigidbody())) return false;
    // The layer is a bit index and must be 0 to 31 for the shift to be defined. With mask 0x8,
    // layer 3 gives 0x8 >> 3 = 1 and passes, while layer 2 gives 2, whose low bit is 0, and fails.
    return ((LayerMask >> static_cast<unsigned>(layer)) & 1u) != 0;
  }
};

Collider* HitCollider(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) {
  const auto* state = static_cast<const BodyState*>(object->getUserPointer());
  // A compound child reports its index as the triangle index.
  return state->ColliderAt(info && !state->Single ? info->m_triangleIndex : 0);
}

void FillHit(RaycastHit& hit, const btCollisionObject* object, Collider* collider, const btVector3& point,
             const btVector3& normal, float distance, int triangle) {
  const auto* state = static_cast<const BodyState*>(object->getUserPointer());
  hit.Point = ToGlm(point);
  hit.Normal = glm::normalize(ToGlm(normal));
  hit.Distance = distance;
  hit.HitCollider.Reset(collider);
  hit.HitRigidbody.Reset(state->Body);
  // For a compound the reported index was the child number, already used to find the collider, so
  // it must not leak out as a triangle.
  hit.TriangleIndex = state->Single ? triangle : -1;
}

// Bullet tests rays against boxes with a general convex cast that drifts by centimetres, or
// misses, on boxes hundreds of metres long (a ground plane); lone boxes get an exact slab test.
bool IsLoneBox(const btCollisionObject* object) {
  return object->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

/// Entry fraction of the segment from..to into a box in its own frame, or false when it misses.
bool SlabTest(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction, btVector3& normal) {
  const btVector3 d = to - from;
  // Starting at 0 and 1 clips the result to the segment: a box behind the start ends with leave
  // below 0, and one past the end with enter above 1, and both miss.
  btScalar enter = 0, leave = 1;
  normal = -d.normalized();  // a ray starting inside hits at once
  for (int axis = 0; axis < 3; ++axis) {
    // Parallel to this pair of faces, the division below would blow up. The segment then misses if
    // it runs outside them; otherwise this axis sets no limit.
    if (std::abs(d[axis]) < 1e-12f) {
      if (std::abs(from[axis]) > half[axis]) return false;
      continue;
    }
    // From x = -5 to x = 5 with half extent 1, d is 10, so near is 0.4 and far is 0.6: the ray
    // enters at 0.4 with normal -1 on x.
    btScalar near = (-half[axis] - from[axis]) / d[axis], far = (half[axis] - from[axis]) / d[axis];
    if (near > far) std::swap(near, far);
    // The last face plane crossed on the way in is where the ray enters the box, so the largest
    // near wins and brings its normal. On a tie the earlier axis keeps it.
    if (near > enter) {
      enter = near;
      normal = btVector3(0, 0, 0);
      normal[axis] = d[axis] > 0 ? -1 : 1;
    }
    leave = std::min(leave, far);
    if (enter > leave) return false;
  }
  fraction = enter;
  return true;
}

class ClosestRay final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  ClosestRay(const btVector3& from, const btVector3& to, const CastFilter& filter)
      : ClosestRayResultCallback(from, to), _Filter(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return _Filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    Collider* collider = HitCollider(result.m_collisionObject, result.m_localShapeInfo);
    // Handing back the current fraction leaves the search range as it was, so a rejected collider
    // does not hide what lies behind it.
    if (!_Filter.Accepts(collider)) return m_closestHitFraction;
    // The base class keeps the object but not the collider or triangle. Bullet reports only hits
    // no farther than the current closest, so overwriting these keeps them in step with the base
    // result.
    Collider_ = collider;
    Triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  Collider* Collider_ = nullptr;
  int Triangle = -1;

 private:
  // Held by reference, so the filter must outlive the callback; the queries declare it first in
  // the same scope.
  const CastFilter& _Filter;
};

// Walks the broadphase along the ray like Bullet's own ray test, but takes lone boxes exactly.
class SegmentRay final : public btBroadphaseRayCallback {
 public:
  SegmentRay(const btVector3& from, const btVector3& to, const CastFilter& filter, ClosestRay& others)
      : _From(from), _To(to), _Filter(filter), _Others(others) {
    const btVector3 direction = (to - from).normalized();
    for (int axis = 0; axis < 3; ++axis) {
      // The broadphase walk reads these inverses and signs, so they must be set before it starts.
      // A zero component gets a huge value instead of a division by zero: direction (0, -1, 0)
      // gives a huge x and z, -1 for y, and only the y sign set.
      m_rayDirectionInverse[axis] = direction[axis] == 0 ? BT_LARGE_FLOAT : 1 / direction[axis];
      m_signs[axis] = m_rayDirectionInverse[axis] < 0;
    }
    // The direction has unit length, so this is the segment's length, the farthest the walk needs
    // to look.
    m_lambda_max = direction.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // rayTestSingle does not ask needsCollision, so the object stage of the filter has to run
    // here.
    if (!_Filter.Accepts(object)) return true;
    if (!IsLoneBox(object)) {
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), _From),
                                      btTransform(btQuaternion::getIdentity(), _To), object,
                                      object->getCollisionShape(), object->getWorldTransform(), _Others);
      return true;
    }
    const btTransform& pose = object->getWorldTransform();
    const auto* box = static_cast<const btBoxShape*>(object->getCollisionShape());
    btScalar fraction;
    btVector3 normal;
    // Both ends move into the box's frame. A rigid transform keeps proportions along the segment,
    // so the fraction can be compared between boxes and with Bullet's hits.
    if (!SlabTest(pose.invXform(_From), pose.invXform(_To), box->getHalfExtentsWithMargin(), fraction, normal)) return true;
    Collider* collider = HitCollider(object, nullptr);
    // BoxFraction starts at 1, so a box reached exactly at the segment's end is no hit, and of two
    // boxes at the same fraction the first one stays.
    if (fraction >= BoxFraction || !_Filter.Accepts(collider)) return true;
    BoxFraction = fraction;
    Box = object;
    BoxCollider_ = collider;
    BoxNormal = pose.getBasis() * normal;
    return true;
  }
  btScalar BoxFraction = 1;
  const btCollisionObject* Box = nullptr;
  Collider* BoxCollider_ = nullptr;
  btVector3 BoxNormal{0, 0, 0};

 private:
  btVector3 _From, _To;
  const CastFilter& _Filter;
  ClosestRay& _Others;
};

// Inside the probe region of the vehicle whose wheels are stepping, its gathered proxies stand in
// for the broadphase walk: the same objects reach the callback, found once for all the wheels.
void WalkRay(PhysicsInternals& in, const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback) {
  btVector3 low = from, high = from;
  low.setMin(to);
  high.setMax(to);
  const ProbeRegion& region = in.Region;
  const auto inside = [&] {
    for (int axis = 0; axis < 3; ++axis) {
      if (!(low[axis] >= region.Min[axis] && high[axis] <= region.Max[axis])) return false;
    }
    return true;
  };
  // The segment's whole bounding box must fit in the region. If part of it stuck out, objects
  // there would be absent from the gathered proxies and be missed.
  if (!region.Owner || !inside()) {
    in.World.getBroadphase()->rayTest(from, to, callback);
    return;
  }
  for (btBroadphaseProxy* proxy : region.Proxies) {
    // Overlapping bounds do not mean the ray hits; the callback still does the exact test.
    if (TestAabbAgainstAabb2(low, high, proxy->m_aabbMin, proxy->m_aabbMax)) callback.process(proxy);
  }
}

class AllRay final : public btCollisionWorld::RayResultCallback {
 public:
  AllRay(const btVector3& from, const btVector3& to, const CastFilter& filter, float length)
      : _From(from), _To(to), _Filter(filter), _Length(length) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return _Filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    Collider* collider = HitCollider(result.m_collisionObject, result.m_localShapeInfo);
    // Both returns give 1, so the range never shrinks and one mesh may add several hits.
    if (!_Filter.Accepts(collider)) return 1;
    // Bullet may give the normal in the object's own frame; the basis turns it to world space.
    const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                : result.m_collisionObject->getWorldTransform().getBasis() *
                                                      result.m_hitNormalLocal;
    RaycastHit hit;
    const int triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    FillHit(hit, result.m_collisionObject, collider, _From.lerp(_To, result.m_hitFraction), normal,
            result.m_hitFraction * _Length, triangle);
    Hits.push_back(hit);
    return 1;  // keep looking for farther hits
  }
  std::vector<RaycastHit> Hits;

 private:
  btVector3 _From, _To;
  const CastFilter& _Filter;
  float _Length;
};

class ClosestSweep final : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  ClosestSweep(const btVector3& from, const btVector3& to, const CastFilter& filter)
      : ClosestConvexResultCallback(from, to), _Filter(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return _Filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    Collider* collider = HitCollider(result.m_hitCollisionObject, result.m_localShapeInfo);
    // As in ClosestRay, a rejected collider leaves the range unchanged.
    if (!_Filter.Accepts(collider)) return m_closestHitFraction;
    Collider_ = collider;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  Collider* Collider_ = nullptr;

 private:
  const CastFilter& _Filter;
};

}  // namespace

// The hit is written only when the result is true; on false the caller's value is untouched.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, std::span<const Rigidbody* const> ignore) {
  if (!ValidRay(origin, direction, maxDistance)) return false;
  Flush();
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + glm::normalize(direction) * maxDistance);
  const CastFilter filter{layerMask, ignore, Settings.QueriesHitTriggers};
  ClosestRay callback(from, to, filter);
  SegmentRay segment(from, to, filter, callback);
  WalkRay(*_Internals, from, to, segment);
  // Both candidates are final only after the walk. With maxDistance 10, a box at 0.3 beats a mesh
  // at 0.5 and gives distance 3; on an equal fraction Bullet's hit is taken.
  if (segment.Box && (!callback.hasHit() || segment.BoxFraction < callback.m_closestHitFraction)) {
    FillHit(hit, segment.Box, segment.BoxCollider_, from.lerp(to, segment.BoxFraction), segment.BoxNormal,
            segment.BoxFraction * maxDistance, -1);
    return true;
  }
  if (!callback.hasHit()) return false;
  FillHit(hit, callback.m_collisionObject, callback.Collider_, callback.m_hitPointWorld, callback.m_hitNormalWorld,
          callback.m_closestHitFraction * maxDistance, callback.Triangle);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask) {
  if (!ValidRay(origin, direction, maxDistance)) return {};
  Flush();
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + glm::normalize(direction) * maxDistance);
  const CastFilter filter{layerMask, {}, Settings.QueriesHitTriggers};
  AllRay callback(from, to, filter, maxDistance);
  _Internals->World.rayTest(from, to, callback);
  // Hits arrive in the order objects are visited, not by distance. Hits at equal distance end up
  // in no fixed order.
  std::sort(callback.Hits.begin(), callback.Hits.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.Distance < b.Distance; });
  // A member of a local is not moved implicitly, so without the move the vector would be copied.
  return std::move(callback.Hits);
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                              RaycastHit& hit, std::uint32_t layerMask, std::span<const Rigidbody* const> ignore) {
  // A NaN radius would slip past the <= 0 test, hence the separate finite check.
  if (!ValidRay(origin, direction, maxDistance) || !std::isfinite(radius) || radius <= 0) return false;
  Flush();
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + glm::normalize(direction) * maxDistance);
  const CastFilter filter{layerMask, ignore, Settings.QueriesHitTriggers};
  ClosestSweep callback(from, to, filter);
  btSphereShape sphere(radius);
  _Internals->World.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), callback);
  if (!callback.hasHit()) return false;
  // The distance is how far the sphere's centre travels, while the point lies on the surface hit.
  // A sphere of radius 0.5 cast straight at a floor 10 away stops at about 9.5, which is fraction
  // 0.475 of a maxDistance of 20.
  FillHit(hit, callback.m_hitCollisionObject, callback.Collider_, callback.m_hitPointWorld,
          callback.m_hitNormalWorld, callback.m_closestHitFraction * maxDistance, -1);
  return true;
}

}  // namespace Engine
