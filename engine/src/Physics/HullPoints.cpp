#include "HullPoints.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include <LinearMath/btConvexHullComputer.h>

namespace Engine {

PointBlocks::PointBlocks(const std::vector<btVector3>& points) : _Points(points) {
  for (std::size_t first = 0; first < points.size(); first += BlockSize) {
    const std::size_t last = std::min(first + BlockSize, points.size());
    // Scalar min/max pick exactly what setMin/setMax would, without their branches.
    btScalar lo[3] = {points[first].x(), points[first].y(), points[first].z()};
    btScalar hi[3] = {lo[0], lo[1], lo[2]};
    for (std::size_t i = first + 1; i < last; ++i) {
      for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = std::min(lo[axis], points[i][axis]);
        hi[axis] = std::max(hi[axis], points[i][axis]);
      }
    }
    _Boxes.push_back({btVector3(lo[0], lo[1], lo[2]), btVector3(hi[0], hi[1], hi[2])});
  }
}

btScalar PointBlocks::Bound(const Box& box, const btVector3& d) {
  // Rounding is monotone, so the per-axis largest products summed in Bullet's order bound every
  // rounded dot of the block from above, ties included.
  const btScalar x = std::max(box.Lo.x() * d.x(), box.Hi.x() * d.x());
  const btScalar y = std::max(box.Lo.y() * d.y(), box.Hi.y() * d.y());
  const btScalar z = std::max(box.Lo.z() * d.z(), box.Hi.z() * d.z());
  return x + y + z;
}

void PointBlocks::Scan(std::size_t block, const btVector3& direction, btScalar& reach, long& best) const {
  const std::size_t first = block * BlockSize;
  const std::size_t last = std::min(first + BlockSize, _Points.size());
  for (std::size_t i = first; i < last; ++i) {
    const btScalar dot = _Points[i].dot(direction);
    const auto index = static_cast<long>(i);
    if (dot > reach || (dot == reach && index < best)) {
      reach = dot;
      best = index;
    }
  }
}

long PointBlocks::Farthest(const btVector3& direction, btScalar& reach) const {
  reach = -SIMD_INFINITY;
  long best = -1;
  if (_Boxes.empty()) return best;
  // The most promising block first gives a reach that rules most of the others out unseen.
  std::size_t start = 0;
  btScalar startBound = -SIMD_INFINITY;
  for (std::size_t b = 0; b < _Boxes.size(); ++b) {
    const btScalar bound = Bound(_Boxes[b], direction);
    if (bound > startBound) {
      startBound = bound;
      start = b;
    }
  }
  Scan(start, direction, reach, best);
  for (std::size_t b = 0; b < _Boxes.size(); ++b) {
    if (b == start) continue;
    // A block that can only tie matters when it starts before the best so far (flat faces tie widely).
    const btScalar bound = Bound(_Boxes[b], direction);
    if (bound > reach || (bound == reach && static_cast<long>(b * BlockSize) < best)) Scan(b, direction, reach, best);
  }
  return best;
}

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
std::vector<int> Pick(const std::vector<btVector3>& points, const PointBlocks& blocks, const std::vector<int>& seed,
                      float tolerance, std::size_t maxPoints, bool& within) {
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
        if (x != 0 || y != 0 || z != 0) take(blocks.Farthest(btVector3(x, y, z), reach));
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
      const long i = blocks.Farthest(plane.Normal, reach);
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
  const PointBlocks blocks(points);
  std::vector<int> picked = Pick(points, blocks, seed, tolerance, maxPoints, within);
  // Old picks that fill the budget leave no room for what a dent needs: start afresh then.
  if (!within && !seed.empty()) picked = Pick(points, blocks, {}, tolerance, maxPoints, within);
  return picked;
}

}  // namespace Engine
