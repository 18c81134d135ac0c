/*
 * Holds a trail's points in a fixed-size ring, oldest first, overwriting the oldest when full. The
 * length lost at the tail is summed so that texture tiling can continue from it.
 */
#include "Engine/Render/RibbonRing.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace Engine {

RibbonRing::RibbonRing(std::size_t capacity) : _Points(std::max<std::size_t>(capacity, 1)) {}

void RibbonRing::Push(const RibbonPoint& point) {
  if (_Count == _Points.size()) PopOldest();
  // With 4 slots, first 3 and count 2, the new point goes to slot (3 + 2) % 4 = 1.
  _Points[(_First + _Count) % _Points.size()] = point;
  ++_Count;
}

void RibbonRing::PopOldest() {
  if (_Count == 0) return;
  if (_Count > 1) {
    // A bad point adds nothing, so one NaN does not spoil the tiling of the rest of the trail.
    const float step = glm::distance((*this)[0].Position, (*this)[1].Position);
    if (std::isfinite(step)) _DroppedLength += step;
  }
  _First = (_First + 1) % _Points.size();
  --_Count;
}

void RibbonRing::Clear() {
  _First = 0;
  _Count = 0;
  _DroppedLength = 0;
}

void RibbonRing::Reserve(std::size_t capacity) {
  capacity = std::max<std::size_t>(capacity, 1);
  while (_Count > capacity) PopOldest();
  std::vector<RibbonPoint> points(capacity);
  // Copied in logical order, so the points start at slot 0 afterwards.
  for (std::size_t i = 0; i < _Count; ++i) points[i] = (*this)[i];
  _Points = std::move(points);
  _First = 0;
}

std::span<const RibbonPoint> RibbonRing::FirstRun() const {
  // With 4 slots, first 3 and count 3, this run has 1 point and SecondRun the other 2, from slot
  // 0.
  const std::size_t length = std::min(_Count, _Points.size() - _First);
  return std::span<const RibbonPoint>(_Points).subspan(_First, length);
}

std::span<const RibbonPoint> RibbonRing::SecondRun() const {
  const std::size_t length = _Count - FirstRun().size();
  return std::span<const RibbonPoint>(_Points).first(length);
}

}  // namespace Engine
