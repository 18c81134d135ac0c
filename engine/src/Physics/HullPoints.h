#pragma once
// Picking the few points of a dense convex mesh that its collision hull needs.

#include <cstddef>
#include <vector>

#include <LinearMath/btVector3.h>

namespace Engine {

/// Support queries over a point set that look only at the blocks of consecutive points whose
/// box can reach the best so far. Holds a reference to `points`, which must outlive it unchanged.
class PointBlocks {
 public:
  static constexpr std::size_t BlockSize = 64;

  explicit PointBlocks(const std::vector<btVector3>& points);
  /// Index of the first point with the largest `direction` · point, exactly as a plain scan
  /// (btVector3::maxDot) finds it; that dot in `reach`. -1 and -inf for no points.
  long Farthest(const btVector3& direction, btScalar& reach) const;

 private:
  struct Box {
    btVector3 Lo, Hi;
  };
  static btScalar Bound(const Box& box, const btVector3& direction);
  void Scan(std::size_t block, const btVector3& direction, btScalar& reach, long& best) const;

  const std::vector<btVector3>& _Points;
  std::vector<Box> _Boxes;
};

/// Indices of at most `maxPoints` (at least 4) of `points` whose hull reaches within `tolerance`
/// (m) of the hull of them all, wherever the smaller hull has a face. `seed` (indices picked
/// before, as for the same mesh before a dent) is taken first; out-of-range entries are skipped.
/// Points that span no volume (all on one plane) are all returned.
std::vector<int> ReduceHullPoints(const std::vector<btVector3>& points, const std::vector<int>& seed, float tolerance,
                                  std::size_t maxPoints);

}  // namespace Engine
