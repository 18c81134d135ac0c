#pragma once
// Picking the few points of a dense convex mesh that its collision hull needs.

#include <cstddef>
#include <vector>

#include <LinearMath/btVector3.h>

namespace Engine {

/// Indices of at most `maxPoints` (at least 4) of `points` whose hull reaches within `tolerance`
/// (m) of the hull of them all, wherever the smaller hull has a face. `seed` (indices picked
/// before, as for the same mesh before a dent) is taken first; out-of-range entries are skipped.
/// Points that span no volume (all on one plane) are all returned.
std::vector<int> ReduceHullPoints(const std::vector<btVector3>& points, const std::vector<int>& seed, float tolerance,
                                  std::size_t maxPoints);

}  // namespace Engine
