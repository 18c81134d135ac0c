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

constexpr float StartDegrees[] = {-90, 0, 90, 180};  // bottom, right, top, left

// A pie of the inscribed ellipse: the centre, then the arc in steps of at most 7.5 degrees.
std::vector<glm::vec2> RoundSector(float amount, int origin, bool clockwise) {
  const float start = StartDegrees[origin] * Pi / 180;
  const float sweep = amount * 2 * Pi * (clockwise ? -1.0f : 1.0f);
  const int steps = std::max(2, static_cast<int>(std::ceil(amount * 48)));
  std::vector<glm::vec2> points{glm::vec2(0.5f)};
  for (int i = 0; i <= steps; ++i) {
    const float angle = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
    points.emplace_back(0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle));
  }
  return points;
}

std::vector<glm::vec2> Sector(float amount, int origin, bool clockwise) {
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

std::vector<glm::vec2> FillShape(FillMethod method, float amount, int origin, bool clockwise, bool round) {
  const float fill = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  const bool whole = method == FillMethod::None || fill >= 1;
  if (round && (whole || method == FillMethod::Radial360)) {
    if (!whole && fill <= 0) return {};
    return RoundSector(whole ? 1.0f : fill, origin >= 0 && origin <= 3 ? origin : 0, clockwise);
  }
  if (whole) return Bar(true, 1, 0);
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
