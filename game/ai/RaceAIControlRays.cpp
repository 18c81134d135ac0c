/*
 * Casts the rays through which the racing driver sees obstacles, and draws them for the overlay.
 * Two casters with separate timers fill the front and side hits; the front one also records the
 * nearest distance and its body, which the driving step uses for speed and lane changes. Hits stay
 * in place between casts, so the steps in between act on the last results. Origins and directions
 * are kept in the car's frame and turned into world space at the cast.
 */
#include <limits>

#include <glm/geometric.hpp>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"
#include "ai/RaceAIControl.h"
#include "vehicles/CarController.h"

namespace Torvan {

bool RaceAIControl::CastRay(const glm::vec3& localOrigin, const glm::vec3& localDirection, float length,
                            Engine::RaycastHit& hit) {
  const Engine::Transform& frame = GetTransform();
  // Callers read the hit itself afterwards, and SideRays ignores the return value, so an old
  // collider must not survive a miss.
  hit = Engine::RaycastHit{};
  const glm::vec3 direction = frame.TransformDirection(glm::normalize(localDirection));
  return GetScene().GetRuntime().Physics().Raycast(frame.TransformPoint(localOrigin), direction, length, hit,
                                                   static_cast<std::uint32_t>(ObstacleHitMask()), Car()->RB());
}

void RaceAIControl::FrontRays() {
  const float now = GameTime();
  if (now - _LastMainHitsTime < MainHitDellayTime()) return;
  // Dropped before the new cast, or a body that has since moved away would go on holding the speed
  // down.
  _AheadRB = nullptr;
  _LastMainHitsTime = now;
  _DistanceToAheadCollider = std::numeric_limits<float>::max();
  const float reach = ObstacleHitDistance();
  for (std::size_t i = 0; i < _MainHits.size(); ++i) {
    // An origin x of -1.2, a factor of 2 and a reach of 20 give the direction (2.4, 0, 20).
    const glm::vec3& origin = _MainHitPoints[i];
    // The corner rays slant inwards, across the car's path.
    const glm::vec3 direction{-origin.x * OffsetForMainHitDirections(), 0, reach};
    const float length = i == 2 ? reach * 0.5f : reach;
    Engine::RaycastHit& hit = _MainHits[i];
    if (!CastRay(origin, direction, length, hit)) continue;
    if (hit.Distance < _DistanceToAheadCollider) {
      _DistanceToAheadCollider = hit.Distance;
      // An obstacle without a body leaves this empty although the distance is set: the speed is
      // then not lowered, but the lane choice still sees the collider.
      _AheadRB = hit.HitRigidbody;
    }
  }
}

void RaceAIControl::SideRays() {
  const float now = GameTime();
  if (now - _LastAdditionalHitsTime < AdditionalHitDellayTime()) return;
  _LastAdditionalHitsTime = now;
  // These rays start at the rear, so the car's length is added to reach as far past the nose as
  // the hit distance.
  const float length = ObstacleHitDistance() + Car()->Bounds().Extents.z * 2;
  for (std::size_t i = 0; i < _AdditionalHits.size(); ++i) {
    CastRay(_AdditionalHitPoints[i], {0, 0, 1}, length, _AdditionalHits[i]);
  }
}

void RaceAIControl::DrawGizmos(Engine::GizmoSink& sink, bool selected) const {
  if (!selected || !Car()) return;
  static constexpr glm::vec4 Target{0.2f, 0.6f, 1, 1};
  static constexpr glm::vec4 Turn{1, 0.9f, 0.1f, 1};
  static constexpr glm::vec4 Clear{0.5f, 0.5f, 0.5f, 1};
  static constexpr glm::vec4 Hit{1, 0.2f, 0.2f, 1};
  const Engine::Transform& frame = GetTransform();
  const glm::vec3 aim = _TargetPoint.Position + _HorizontalOffset;
  sink.Line(frame.Position(), aim, Target);
  sink.WireSphere(aim, 0.5f, Target);
  sink.WireSphere(_TurnPredictionPoint.Position, 0.5f, Turn);
  const float reach = ObstacleHitDistance();
  for (std::size_t i = 0; i < _MainHits.size(); ++i) {
    const glm::vec3& origin = _MainHitPoints[i];
    // Repeats the direction and lengths of FrontRays; change both together, or the drawing no
    // longer shows the rays that are cast.
    const glm::vec3 direction = frame.TransformDirection(glm::normalize(glm::vec3(-origin.x * OffsetForMainHitDirections(), 0, reach)));
    const float length = _MainHits[i].HitCollider ? _MainHits[i].Distance : (i == 2 ? reach * 0.5f : reach);
    sink.Ray(frame.TransformPoint(origin), direction * length, _MainHits[i].HitCollider ? Hit : Clear);
  }
  const float sideLength = reach + Car()->Bounds().Extents.z * 2;
  for (std::size_t i = 0; i < _AdditionalHits.size(); ++i) {
    const float length = _AdditionalHits[i].HitCollider ? _AdditionalHits[i].Distance : sideLength;
    sink.Ray(frame.TransformPoint(_AdditionalHitPoints[i]), frame.Forward() * length,
             _AdditionalHits[i].HitCollider ? Hit : Clear);
  }
}

}  // namespace Torvan
