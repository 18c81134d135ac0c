// The route: cache, wrap-around, spline evaluation, clamped limits and the first path of a level.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "Engine/Render/Gizmos.h"
#include "Engine/Scene/SceneObject.h"
#include "AIFixture.h"
#include "SceneFixture.h"
#include "ai/AIPath.h"

using Torvan::AIPath;
using Torvan::RoutePoint;

namespace {

// Every test lays out its own route from literal waypoints, then checks what the path cached when
// its object became active. Most waypoints give only a position, so side room and speed limit take
// the PathWaypoint defaults.
class AIPathTest : public TorvanTest::SceneTest {
 protected:
  // Hides the free function of the same name, so the call inside must stay qualified with
  // TorvanTest:: to reach it. It passes no configuration asset.
  AIPath& MakePath(const std::vector<TorvanTest::PathWaypoint>& waypoints, bool looped) {
    return TorvanTest::MakePath(GetScene(), waypoints, looped);
  }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(AIPathTest, AClosedTriangleWrapsAroundItsPerimeter) {
  // The legs are 30, 50 and 40 m, the last one closing the loop, so the length is their sum, 120.
  // It is measured along the straight legs, not along the curve.
  AIPath& path = MakePath({{{0, 0, 0}}, {{30, 0, 0}}, {{0, 0, 40}}}, true);
  EXPECT_FLOAT_EQ(path.Length(), 120);
  // A looped route stores its first waypoint again at the end: three waypoints, four points.
  EXPECT_EQ(path.Points().size(), 4u);
  ExpectNear(path.GetRoutePoint(0).Position, {0, 0, 0});
  ExpectNear(path.GetRoutePoint(path.Length()).Position, {0, 0, 0});
  // Distances wrap in both directions: 125 is read as 5, and -5 as 115.
  ExpectNear(path.GetRoutePoint(path.Length() + 5).Position, path.GetRoutePoint(5).Position);
  ExpectNear(path.GetRoutePoint(-5).Position, path.GetRoutePoint(path.Length() - 5).Position);
  ExpectNear(path.GetRoutePoint(-5).Direction, path.GetRoutePoint(path.Length() - 5).Direction);
}

TEST_F(AIPathTest, AnOpenRouteStopsAtItsLastWaypointWithoutDirection) {
  AIPath& path = MakePath({{{0, 0, 0}}, {{0, 0, 10}}, {{10, 0, 20}}}, false);
  EXPECT_EQ(path.Points().size(), 3u);
  // An open route clamps instead of wrapping. The 0 covers the exact end, where the direction must
  // already be zero.
  for (const float beyond : {0.0f, 1.0f, 500.0f}) {
    const RoutePoint end = path.GetRoutePoint(path.Length() + beyond);
    ExpectNear(end.Position, {10, 0, 20});
    EXPECT_EQ(end.Direction, glm::vec3(0));
  }
  EXPECT_EQ(path.GetLastPoint(), path.Waypoints.back().Point.Get());
}

TEST_F(AIPathTest, AtAWaypointsDistanceTheRouteIsThatWaypointWithItsValues) {
  AIPath& path = MakePath({{{0, 0, 0}, 1, 1, 10}, {{0, 0, 30}, 4, 6, 30}, {{20, 0, 30}, 2, 2, 5}}, true);
  // The first leg is 30 m long, so this distance falls exactly on the second waypoint.
  const RoutePoint at = path.GetRoutePoint(30);
  ExpectNear(at.Position, {0, 0, 30});
  EXPECT_FLOAT_EQ(at.OvertakeZoneLeft, 4);
  EXPECT_FLOAT_EQ(at.OvertakeZoneRight, 6);
  EXPECT_FLOAT_EQ(at.SpeedLimit, 30);
  // Halfway to the next waypoint the values are halfway too.
  const RoutePoint half = path.GetRoutePoint(40);
  // The second leg runs from 30 to 50 m, so 40 is its middle: (30 + 5) / 2 = 17.5 for the limit
  // and (4 + 2) / 2 = 3 for the left side.
  EXPECT_FLOAT_EQ(half.SpeedLimit, 17.5f);
  EXPECT_FLOAT_EQ(half.OvertakeZoneLeft, 3);
}

TEST_F(AIPathTest, SpeedLimitsAreClampedIntoZeroToTheMaximumAtCreation) {
  AIPath& path = MakePath({{{0, 0, 0}, 0, 0, 200}, {{0, 0, 10}, 0, 0, -4}, {{0, 0, 20}, 0, 0, 80}}, false);
  // The path keeps its default maximum here, which is why 200 comes down to 150. The clamped value
  // is written back into the waypoint itself.
  EXPECT_FLOAT_EQ(path.Waypoints[0].SpeedLimit, 150);
  EXPECT_FLOAT_EQ(path.Waypoints[1].SpeedLimit, 0);
  EXPECT_FLOAT_EQ(path.Waypoints[2].SpeedLimit, 80);
}

TEST_F(AIPathTest, BetweenCollinearNeighboursTheSplineStaysOnTheLine) {
  AIPath& path = MakePath({{{0, 0, 0}}, {{10, 0, 0}}, {{20, 0, 0}}, {{30, 0, 0}}}, false);
  // 15 m is the middle of the second leg. Its four control points are evenly spaced on one line,
  // so the curve has nothing to bend towards.
  ExpectNear(path.GetRoutePoint(15).Position, {15, 0, 0});
  ExpectNear(path.GetRoutePoint(15).Direction, {1, 0, 0});
  // At 0 and 1 the curve passes through the second and third control points, whatever the outer
  // two are.
  ExpectNear(AIPath::CatmullRom({0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {9, 9, 9}, 0), {1, 2, 3});
  ExpectNear(AIPath::CatmullRom({0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {9, 9, 9}, 1), {4, 5, 6});
}

TEST_F(AIPathTest, MovingANodeAfterCreationDoesNotMoveTheRoute) {
  AIPath& path = MakePath({{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, 20}}}, false);
  path.Waypoints[1].Point->SetPosition({50, 0, 10});
  ExpectNear(path.GetRoutePoint(10).Position, {0, 0, 10});
}

TEST_F(AIPathTest, TheFirstPathOfEachLevelIsTheFirstOneCreatedInIt) {
  AIPath& first = MakePath({{{0, 0, 0}}, {{0, 0, 10}}}, false);
  MakePath({{{5, 0, 0}}, {{5, 0, 10}}}, false);
  EXPECT_EQ(AIPath::FirstPath(), &first);
  Restart();  // the old level's paths are gone
  // The list of paths is static and outlives the restart. If the two old paths stayed in it, the
  // first would still be returned and the count would be 3.
  AIPath& next = MakePath({{{9, 0, 0}}, {{9, 0, 10}}}, false);
  EXPECT_EQ(AIPath::FirstPath(), &next);
  EXPECT_EQ(AIPath::AIPaths().size(), 1u);
}

TEST_F(AIPathTest, APathWithOneWaypointEvaluatesToThatWaypoint) {
  AIPath& path = MakePath({{{3, 0, 4}}}, true);
  // With a length of 0 there is nothing to wrap by: a floating-point remainder by zero is not a
  // number, so this case needs its own answer.
  EXPECT_FLOAT_EQ(path.Length(), 0);
  ExpectNear(path.GetRoutePoint(12).Position, {3, 0, 4});
}

TEST_F(AIPathTest, TheOverlayDrawsTheRouteAndWhenPickedItsSideRoom) {
  AIPath& path = MakePath({{{0, 0, 0}, 2, 3}, {{0, 0, 40}, 2, 3}, {{40, 0, 40}, 2, 3}}, true);
  Engine::GizmoSink sink;
  path.DrawGizmos(sink, false);
  const std::size_t route = sink.Segments().size();
  // The lap is about 136.6 m, so at least 68 segments are expected, one for every 2 m or less on
  // average.
  EXPECT_GE(route, static_cast<std::size_t>(path.Length() / 2));
  float drawn = 0;
  for (const Engine::GizmoSegment& segment : sink.Segments()) drawn += glm::length(segment.To - segment.From);
  EXPECT_NEAR(drawn, path.Length(), path.Length() * 0.05f) << "one line along the whole lap";
  // Without clearing, the second drawing would be counted on top of the first.
  sink.Clear();
  path.DrawGizmos(sink, true);
  EXPECT_EQ(sink.Segments().size(), 3 * route) << "and both edges of the side room";
}

TEST_F(AIPathTest, ABadPathInADataFileIsOneErrorLine) {
  WriteContent("scenes", R"({"scenes": ["level"]})");
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"name": "Path", "components": [{"type": "AIPath", "MaxSpeedLimit": -5,
        "Waypoints": [{"Point": "/Path/A", "OvertakeZoneLeft": -2}]}],
       "children": [{"name": "A"}]}]})");
  Restart();
  // The faults are corrected or reported, not fatal: the scene still loads, and all three share
  // the single line checked below.
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  ASSERT_EQ(_Log.Errors().size(), 1u);
  const std::string& line = _Log.Errors()[0];
  EXPECT_NE(line.find("fewer than two waypoints"), std::string::npos) << line;
  EXPECT_NE(line.find("waypoint 0 side room raised to 0"), std::string::npos) << line;
  EXPECT_NE(line.find("MaxSpeedLimit -5 raised to 0"), std::string::npos) << line;
}

}  // namespace
