#include "HullPoints.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include <LinearMath/btConvexHullComputer.h>

namespace Engine {

namespace {

struct Plane {
  btVector3 Normal;  // unit, outwards
  btScalar Offset;   // Normal · any point on the face
};

// The faces of the hull of `points`; fewer than four when they span no volume.
std::vector<Plane> HullPlanes(const std::vector<btVector3>& points) {
  btConvexHullComputer hull;
  hull.compute(&points.front().x(), static_cast<int>(sizeof(btVector3)), static_cast<int>(points.size()), 0, 0);
  std::vector<Plane> planes;
  if (hull.vertices.size() == 0) return planes;
  btVector3 centre(0, 0, 0);
  for (int i = 0; i < hull.vertices.size(); ++i) centre += hull.vertices[i];
  centre /= static_cast<btScalar>(hull.vertices.size());
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* edge = first;
    btVector3 normal(0, 0, 0);  // Newell's sum: steady for faces with nearly parallel edges
    do {
      const btVector3& a = hull.vertices[edge->getSourceVertex()];
      const btVector3& b = hull.vertices[edge->getTargetVertex()];
      normal += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                          (a.x() - b.x()) * (a.y() + b.y()));
      edge = edge->getNextEdgeOfFace();
    } while (edge != first);
    if (normal.length2() <= SIMD_EPSILON * SIMD_EPSILON) continue;
    normal.normalize();
    const btVector3& on = hull.vertices[first->getSourceVertex()];
    if (normal.dot(on - centre) < 0) normal = -normal;
    planes.push_back({normal, normal.dot(on)});
  }
  return planes;
}

// The points picked from `seed` on; `within` says whether they reach within `tolerance` before
// the budget runs out.
std::vector<int> Pick(const std::vector<btVector3>& points, const std::vector<int>& seed, float tolerance,
                      std::size_t maxPoints, bool& within) {
  within = false;
  const int count = static_cast<int>(points.size());
  std::vector<int> picked;
  std::vector<char> taken(points.size(), 0);
  const auto take = [&](long i) {
    if (i < 0 || i >= count || taken[i] || picked.size() >= maxPoints) return;
    taken[i] = 1;
    picked.push_back(static_cast<int>(i));
  };
  for (const int i : seed) take(i);
  // The extremes along the axes, edges and corners of a box hold the hull's outline from the start.
  btScalar reach = 0;
  for (int x = -1; x <= 1; ++x) {
    for (int y = -1; y <= 1; ++y) {
      for (int z = -1; z <= 1; ++z) {
        if (x != 0 || y != 0 || z != 0) take(btVector3(x, y, z).maxDot(points.data(), count, reach));
      }
    }
  }
  // Each round adds, for every face of the hull so far, the point farthest out past it.
  std::vector<btVector3> at;
  std::vector<std::pair<btScalar, long>> outside;
  while (picked.size() < maxPoints) {
    at.clear();
    for (const int i : picked) at.push_back(points[static_cast<std::size_t>(i)]);
    const std::vector<Plane> planes = HullPlanes(at);
    if (planes.size() < 4) {
      picked.resize(points.size());
      std::iota(picked.begin(), picked.end(), 0);
      within = true;
      return picked;
    }
    outside.clear();
    for (const Plane& plane : planes) {
      const long i = plane.Normal.maxDot(points.data(), count, reach);
      if (reach - plane.Offset > tolerance && !taken[i]) outside.emplace_back(reach - plane.Offset, i);
    }
    if (outside.empty()) {
      within = true;
      break;
    }
    // The worst first, for when the budget runs out.
    std::sort(outside.begin(), outside.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance, i] : outside) take(i);
  }
  return picked;
}

}  // namespace

std::vector<int> ReduceHullPoints(const std::vector<btVector3>& points, const std::vector<int>& seed, float tolerance,
                                  std::size_t maxPoints) {
  maxPoints = std::max<std::size_t>(maxPoints, 4);
  bool within = false;
  std::vector<int> picked = Pick(points, seed, tolerance, maxPoints, within);
  // Old picks that fill the budget leave no room for what a dent needs: start afresh then.
  if (!within && !seed.empty()) picked = Pick(points, {}, tolerance, maxPoints, within);
  return picked;
}

}  // namespace Engine
