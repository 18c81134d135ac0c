#pragma once
// A route for computer-driven cars: waypoints with speed limits and side room, evaluated as a
// Catmull-Rom spline by distance travelled.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Render/Gizmos.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"

namespace Torvan {

namespace GameBalance {
class BaseAIConfigAsset;
}

/// One waypoint of a path, as authored.
struct WaypointData {
  /// The waypoint's node; its world position is the waypoint. Missing: the world origin.
  Engine::Handle<Engine::Transform> Point;
  /// m, room to the left of the route a race driver may use, >= 0.
  float OvertakeZoneLeft = 0;
  /// m, room to the right of the route, >= 0.
  float OvertakeZoneRight = 0;
  /// m/s, speed limit here; clamped to 0..MaxSpeedLimit when the path is created.
  float SpeedLimit = 0;

  WaypointData() = default;
  WaypointData(Engine::Transform* point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit)
      : Point(point), OvertakeZoneLeft(overtakeZoneLeft), OvertakeZoneRight(overtakeZoneRight), SpeedLimit(speedLimit) {}

  /// World position of the node; zero when it is missing.
  glm::vec3 position() const;
  /// Local position of the node; zero when it is missing.
  glm::vec3 localPosition() const;

  void Reflect(Engine::FieldVisitor& v);
};

/// The route at one distance, as handed to drivers.
struct RoutePoint {
  glm::vec3 Position{0};   ///< m, world
  glm::vec3 Direction{0};  ///< unit direction of travel; zero at the end of an open route
  float OvertakeZoneLeft = 0;   ///< m
  float OvertakeZoneRight = 0;  ///< m
  float SpeedLimit = 0;         ///< m/s

  RoutePoint() = default;
  RoutePoint(const glm::vec3& position, const glm::vec3& direction, float overtakeZoneLeft, float overtakeZoneRight,
             float speedLimit)
      : Position(position), Direction(direction), OvertakeZoneLeft(overtakeZoneLeft),
        OvertakeZoneRight(overtakeZoneRight), SpeedLimit(speedLimit) {}
};

/// Caches its waypoints' positions and the distances along the polyline through them when
/// created; moving the nodes later does not move the route, while speed limits and side room
/// are read from Waypoints at every evaluation. A path needs at least two waypoints and a
/// positive length: with fewer no cache is built and evaluations return the origin (or the
/// one waypoint). Evaluations write the scratch fields below, so one caller at a time.
///
/// Drawn in the developer overlay as a line along the spline; with its object selected also
/// the side room at each waypoint.
class AIPath : public Engine::Component, public Engine::IGizmoSource {
 public:
  // ---- authored ----
  /// The route closes from the last waypoint back to the first.
  bool LoopedPath = true;
  /// m/s, upper bound applied to every waypoint's SpeedLimit at creation, >= 0.
  float MaxSpeedLimit = 150;
  /// Configuration for drivers on this path that have none of their own; optional.
  Engine::Handle<GameBalance::BaseAIConfigAsset> AIConfigAsset;
  /// The route's waypoints, in order.
  std::vector<WaypointData> Waypoints;

  /// Every path created so far, destroyed ones purged when the next one is created.
  static const std::vector<Engine::Handle<AIPath>>& AIPaths() { return _AIPaths; }
  /// The path created when AIPaths held no live path; absent before any.
  static AIPath* FirstPath() { return _FirstPath.Get(); }

  void Reflect(Engine::FieldVisitor& v) override;
  /// Reports a path of fewer than two waypoints and waypoints without a node; negative side
  /// room and a negative MaxSpeedLimit are raised to 0.
  std::string OnLoaded() override;
  /// Joins AIPaths (becoming FirstPath when no live path is listed), builds the cache and
  /// clamps the waypoints' speed limits.
  void OnCreate() override;
  void DrawGizmos(Engine::GizmoSink& sink, bool selected) const override;

  /// The route point at `dist` m: position, unit direction (towards the point 0.1 m further;
  /// zero when they are 0.00001 m or less apart), side room and speed limit.
  RoutePoint GetRoutePoint(float dist) const;
  /// The spline position at `dist` m; a closed route wraps `dist` into 0..Length, an open one
  /// stops at its end. Side room and speed limit come out interpolated between the neighbours.
  glm::vec3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit) const;
  /// Uniform Catmull-Rom segment from p1 (i = 0) to p2 (i = 1).
  static glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                              float i);
  /// Caches positions and cumulative distances from the waypoints' current positions.
  void CachePositionsAndDistances();

  /// m, route length (0 before the cache is built).
  float Length() const { return _Distances.empty() ? 0.0f : _Distances.back(); }
  /// The node of the last waypoint; nullptr without waypoints.
  Engine::Transform* GetLastPoint() const;
  /// Number of waypoints at creation.
  std::int32_t PointsCount() const { return _PointsCount; }
  /// Cached waypoint positions (a closed route repeats the first at the end).
  const std::vector<glm::vec3>& Points() const { return _Points; }
  /// m, cached distance along the polyline at each entry of Points.
  const std::vector<float>& Distances() const { return _Distances; }

  // ---- scratch of the last evaluation ----
  std::int32_t P0n() const { return _P0n; }
  std::int32_t P1n() const { return _P1n; }
  std::int32_t P2n() const { return _P2n; }
  std::int32_t P3n() const { return _P3n; }
  /// 0..1, fraction along the segment.
  float I() const { return _I; }

 private:
  float WrapDistance(float dist) const;
  void SetOuterControlPoints(std::int32_t index) const;

  std::int32_t _PointsCount = 0;
  std::vector<glm::vec3> _Points;
  std::vector<float> _Distances;
  mutable std::int32_t _P0n = 0, _P1n = 0, _P2n = 0, _P3n = 0;
  mutable float _I = 0;
  mutable glm::vec3 _P0{0}, _P1{0}, _P2{0}, _P3{0};

  static inline std::vector<Engine::Handle<AIPath>> _AIPaths;
  static inline Engine::Handle<AIPath> _FirstPath;
};

}  // namespace Torvan
