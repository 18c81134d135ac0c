#pragma once
// The points of one trail, kept in a fixed ring so a trail that grows at its head and drops its
// tail every frame never allocates.

#include <cstddef>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine {

/// One point of a ribbon (a trail or a strip effect).
struct RibbonPoint {
  glm::vec3 Position{0};  ///< m, world
  float Width = 0;        ///< m across the strip, 0..
  glm::vec4 Color{1};     ///< RGBA each 0..1, encoded like Material::Color; alpha is coverage
};

/// Up to Capacity points, oldest first. Pushing onto a full ring drops the oldest point. The
/// ring remembers how far along the strip its oldest point lies (the length of the segments it
/// dropped), so a tiled texture stays put on the ground while the tail shortens.
class RibbonRing {
 public:
  /// `capacity` 0 is taken as 1.
  explicit RibbonRing(std::size_t capacity = 64);

  void Push(const RibbonPoint& point);
  /// Drops the oldest point; does nothing on an empty ring.
  void PopOldest();
  /// Drops every point and starts the strip length at 0 again.
  void Clear();
  /// Changes the capacity, keeping the newest points that fit. Allocates: call it at setup.
  void Reserve(std::size_t capacity);

  std::size_t Size() const { return _Count; }
  std::size_t Capacity() const { return _Points.size(); }
  bool Empty() const { return _Count == 0; }
  /// The i-th point from the oldest; i < Size().
  const RibbonPoint& operator[](std::size_t i) const { return _Points[(_First + i) % _Points.size()]; }
  RibbonPoint& operator[](std::size_t i) { return _Points[(_First + i) % _Points.size()]; }
  const RibbonPoint& Newest() const { return (*this)[_Count - 1]; }
  /// m along the strip from where it began to the oldest point still kept.
  float DroppedLength() const { return _DroppedLength; }
  /// The points in at most two runs, oldest first: the second is empty unless the ring wraps.
  std::span<const RibbonPoint> FirstRun() const;
  std::span<const RibbonPoint> SecondRun() const;

 private:
  std::vector<RibbonPoint> _Points;
  std::size_t _First = 0;
  std::size_t _Count = 0;
  float _DroppedLength = 0;
};

}  // namespace Engine
