#include "Engine/UI/FillShape.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr float Pi = 3.14159265358979f;

// The border of the square [-1, 1]² in direction `radians`, as a fraction of the unit square.
glm::vec2 BorderPoint(float radians) {
  const glm::vec2 d(std::cos(radians), std::sin(radians));
  const glm::vec2 onSquare = d / std::max(std::abs(d.x), std::abs(d.y));
  return (onSquare + glm::vec2(1)) * 0.5f;
}

std::vector<glm::vec2> Bar(bool horizontal, float amount, int origin) {
  glm::vec2 lo(0), hi(1);
  const int axis = horizontal ? 0 : 1;
  if (origin == 1) {
    lo[axis] = 1 - amount;
  } else {
    hi[axis] = amount;
  }
  return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
}

std::vector<glm::vec2> Sector(float amount, int origin, bool clockwise) {
  static constexpr float StartDegrees[] = {-90, 0, 90, 180};  // bottom, right, top, left
  const float start = StartDegrees[origin] * Pi / 180;
  const float sweep = amount * 2 * Pi;
  const float sign = clockwise ? -1.0f : 1.0f;  // y up: clockwise turns towards smaller angles
  std::vector<glm::vec2> points{glm::vec2(0.5f), BorderPoint(start)};
  // Corners lie at 45° + k·90°; walk from the first one past the start along the sweep.
  const float quarter = Pi / 2;
  float corner = clockwise ? std::ceil((start - Pi / 4) / quarter - 1) * quarter + Pi / 4
                           : std::floor((start - Pi / 4) / quarter + 1) * quarter + Pi / 4;
  while ((corner - start) * sign < sweep - 1e-6f) {
    points.push_back(BorderPoint(corner));
    corner += sign * quarter;
  }
  points.push_back(BorderPoint(start + sign * sweep));
  return points;
}

}  // namespace

std::vector<glm::vec2> FillShape(FillMethod method, float amount, int origin, bool clockwise) {
  const float fill = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  if (method == FillMethod::None || fill >= 1) return Bar(true, 1, 0);
  if (fill <= 0) return {};
  switch (method) {
    case FillMethod::Horizontal:
      return Bar(true, fill, origin == 1 ? 1 : 0);
    case FillMethod::Vertical:
      return Bar(false, fill, origin == 1 ? 1 : 0);
    case FillMethod::Radial360:
      return Sector(fill, origin >= 0 && origin <= 3 ? origin : 0, clockwise);
    case FillMethod::None:
      break;
  }
  return Bar(true, 1, 0);
}

}  // namespace Engine
