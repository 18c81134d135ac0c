/*
 * Turns a list of waypoint nodes into a route that can be sampled by distance. OnLoaded repairs
 * authored values, and OnCreate caches positions and running distances, which the evaluations
 * depend on. GetRoutePosition finds the segment holding a distance, blends side room and speed
 * limit linearly and bends the position with a spline; GetRoutePoint calls it twice to get a
 * direction as well.
 */
#include "ai/AIPath.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <glm/geometric.hpp>

#include "ai/AIConfigs.h"

namespace Torvan {

glm::vec3 WaypointData::position() const { return Point ? Point->Position() : glm::vec3(0); }

glm::vec3 WaypointData::localPosition() const { return Point ? Point->LocalPosition() : glm::vec3(0); }

void WaypointData::Reflect(Engine::FieldVisitor& v) {
  v.Visit("Point", Point);
  v.Visit("OvertakeZoneLeft", OvertakeZoneLeft);
  v.Visit("OvertakeZoneRight", OvertakeZoneRight);
  v.Visit("SpeedLimit", SpeedLimit);
}

void AIPath::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("LoopedPath", LoopedPath);
  v.Visit("MaxSpeedLimit", MaxSpeedLimit);
  v.Visit("AIConfigAsset", AIConfigAsset);
  v.Visit("Waypoints", Waypoints);
}

// Repairs what it can in place and returns the problems as one line joined by "; ", or an empty
// string when there are none. Too few waypoints or a missing Point is only reported.
std::string AIPath::OnLoaded() {
  std::vector<std::string> problems;
  if (Waypoints.size() < 2) problems.push_back("fewer than two waypoints: drivers cannot follow it");
  for (std::size_t i = 0; i < Waypoints.size(); ++i) {
    WaypointData& waypoint = Waypoints[i];
    if (!waypoint.Point) problems.push_back(fmt::format("waypoint {} has no Point and counts as the origin", i));
    if (waypoint.OvertakeZoneLeft < 0 || waypoint.OvertakeZoneRight < 0) {
      problems.push_back(fmt::format("waypoint {} side room raised to 0", i));
      waypoint.OvertakeZoneLeft = std::max(waypoint.OvertakeZoneLeft, 0.0f);
      waypoint.OvertakeZoneRight = std::max(waypoint.OvertakeZoneRight, 0.0f);
    }
  }
  if (MaxSpeedLimit < 0) {
    problems.push_back(fmt::format("MaxSpeedLimit {} raised to 0", MaxSpeedLimit));
    MaxSpeedLimit = 0;
  }
  if (problems.empty()) return {};
  return "AIPath: " + fmt::format("{}", fmt::join(problems, "; "));
}

void AIPath::OnCreate() {
  // Purging comes before the empty check: dead handles left in the list would otherwise keep a new
  // path from becoming _FirstPath.
  std::erase_if(_AIPaths, [](const Engine::Handle<AIPath>& path) { return !path; });
  if (_AIPaths.empty()) _FirstPath = this;
  _AIPaths.emplace_back(this);
  if (Waypoints.size() > 1) CachePositionsAndDistances();
  _PointsCount = static_cast<std::int32_t>(Waypoints.size());
  // std::clamp needs a high bound of at least 0, which OnLoaded upholds by raising a negative
  // MaxSpeedLimit.
  for (WaypointData& waypoint : Waypoints) waypoint.SpeedLimit = std::clamp(waypoint.SpeedLimit, 0.0f, MaxSpeedLimit);
}

// Can be called again to pick up moved nodes, but _PointsCount is set only in OnCreate, so the
// number of waypoints must not have changed.
void AIPath::CachePositionsAndDistances() {
  _Points.clear();
  _Distances.clear();
  const std::size_t count = Waypoints.size();
  float sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec3 here = Waypoints[i].position();
    _Points.push_back(here);
    _Distances.push_back(sum);
    sum += glm::distance(here, Waypoints[(i + 1) % count].position());
  }
  // The closing entry makes the leg back to the start searchable. Four corners of a 10 m square
  // give 0, 10, 20, 30 and 40; an open route stops at 30.
  if (LoopedPath && count > 0) {
    _Distances.push_back(sum);
    _Points.push_back(_Points.front());
  }
}

Engine::Transform* AIPath::GetLastPoint() const { return Waypoints.empty() ? nullptr : Waypoints.back().Point.Get(); }

float AIPath::WrapDistance(float dist) const {
  const float length = Length();
  if (!LoopedPath) return std::min(dist, length);
  // A closed route of no length has nowhere to wrap to; its start is all there is.
  if (!(length > 0) || !std::isfinite(dist)) return 0;
  // floor also brings negative distances into range: -5 on a 40 m loop becomes -5 + 40 = 35. The
  // clamp catches rounding at the ends.
  return std::clamp(dist - length * std::floor(dist / length), 0.0f, length);
}

// The segment runs from point index - 1 to point index, so its outer neighbours are index - 2 and
// index + 1. A closed route wraps them round; an open one repeats its end point instead.
void AIPath::SetOuterControlPoints(std::int32_t index) const {
  const std::int32_t count = _PointsCount;
  if (LoopedPath) {
    _P0n = (count + index - 2) % count;
    _P3n = (index + 1) % count;
  } else {
    _P0n = std::max(index - 2, 0) % count;
    _P3n = std::min(index + 1, static_cast<std::int32_t>(_Points.size()) - 1);
  }
}

glm::vec3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                   float& speedLimit) const {
  if (_Points.size() < 2 || _PointsCount < 2) {
    const WaypointData none;
    const WaypointData& only = Waypoints.empty() ? none : Waypoints.front();
    overtakeZoneLeft = only.OvertakeZoneLeft;
    overtakeZoneRight = only.OvertakeZoneRight;
    speedLimit = only.SpeedLimit;
    return only.position();
  }
  const float d = WrapDistance(dist);
  const auto entries = static_cast<std::int32_t>(_Distances.size());
  // Finds the first entry beyond d, so a distance exactly on a waypoint starts the next segment
  // and zero-length segments are skipped. On the 40 m square, d = 35 gives index 4: from point 3
  // to point 0, with a = 30, b = 40 and _I = 0.5.
  const auto found = std::upper_bound(_Distances.begin(), _Distances.end(), d);
  const auto index = static_cast<std::int32_t>(found - _Distances.begin());
  _P1n = (_PointsCount + index - 1) % _PointsCount;
  _P2n = index % _PointsCount;
  const float a = _Distances[static_cast<std::size_t>(_P1n)];
  const float b = _Distances[static_cast<std::size_t>(index % entries)];
  // Equal distances would divide by zero. The clamp also holds an open route at its start: for
  // distances 0, 10, 20 and d = -1, a = 20 and b = 0 give 1.05, cut to 1, which is the first
  // point.
  _I = a == b ? 0.0f : std::clamp((d - a) / (b - a), 0.0f, 1.0f);

  const WaypointData& w1 = Waypoints[static_cast<std::size_t>(_P1n)];
  const WaypointData& w2 = Waypoints[static_cast<std::size_t>(_P2n)];
  overtakeZoneLeft = w1.OvertakeZoneLeft + (w2.OvertakeZoneLeft - w1.OvertakeZoneLeft) * _I;
  overtakeZoneRight = w1.OvertakeZoneRight + (w2.OvertakeZoneRight - w1.OvertakeZoneRight) * _I;
  speedLimit = w1.SpeedLimit + (w2.SpeedLimit - w1.SpeedLimit) * _I;

  SetOuterControlPoints(index);
  _P0 = _Points[static_cast<std::size_t>(_P0n)];
  _P1 = _Points[static_cast<std::size_t>(_P1n)];
  _P2 = _Points[static_cast<std::size_t>(_P2n)];
  _P3 = _Points[static_cast<std::size_t>(_P3n)];
  return CatmullRom(_P0, _P1, _P2, _P3, _I);
}

// Halfway along, the weights are -0.0625, 0.5625, 0.5625 and -0.0625, so evenly spaced values 0,
// 10, 20, 30 give 15.
glm::vec3 AIPath::CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                             float i) {
  const float i2 = i * i;
  const float i3 = i2 * i;
  return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i3);
}

RoutePoint AIPath::GetRoutePoint(float dist) const {
  float left = 0, right = 0, limit = 0;
  const glm::vec3 position = GetRoutePosition(dist, left, right, limit);
  float ignored = 0;
  const glm::vec3 ahead = GetRoutePosition(dist + 0.1f, ignored, ignored, ignored);
  const glm::vec3 delta = ahead - position;
  const float gap = glm::length(delta);
  const glm::vec3 direction = gap > 0.00001f ? delta / gap : glm::vec3(0);
  return RoutePoint(position, direction, left, right, limit);
}

void AIPath::DrawGizmos(Engine::GizmoSink& sink, bool selected) const {
  const float length = Length();
  if (_Points.size() < 2 || !(length > 0)) return;
  static constexpr glm::vec4 Route{0.2f, 1, 0.3f, 1};
  static constexpr glm::vec4 Room{1, 0.6f, 0.1f, 1};
  static constexpr float Spacing = 2;  // m between drawn samples: smooth in the tightest bend
  // Rounding up keeps the spacing at 2 m or less: a 41 m route gets 21 samples.
  const int samples = std::max(2, static_cast<int>(std::ceil(length / Spacing)));
  RoutePoint previous = GetRoutePoint(0);
  for (int s = 1; s <= samples; ++s) {
    // Just short of the end, so an open route's last sample keeps its direction.
    const float dist = std::min(length * static_cast<float>(s) / static_cast<float>(samples), length - 0.01f);
    const RoutePoint here = GetRoutePoint(dist);
    sink.Line(previous.Position, here.Position, Route);
    if (selected) {
      // Crossing with the downward axis gives the right-hand side: travel along +Z yields +X.
      const glm::vec3 right = glm::cross(here.Direction, glm::vec3(0, -1, 0));
      const glm::vec3 prevRight = glm::cross(previous.Direction, glm::vec3(0, -1, 0));
      sink.Line(previous.Position - prevRight * previous.OvertakeZoneLeft, here.Position - right * here.OvertakeZoneLeft, Room);
      sink.Line(previous.Position + prevRight * previous.OvertakeZoneRight, here.Position + right * here.OvertakeZoneRight, Room);
    }
    previous = here;
  }
}

}  // namespace Torvan
