#pragma once
// The filled part of an image, shared by the drawing backend and the tests.

#include <vector>

#include <glm/vec2.hpp>

#include "Engine/UI/Graphic.h"

namespace Engine {

/// The filled part of a rectangle as a polygon in fractions of it (0..1 each, y up), to be
/// drawn as a triangle fan about its first point:
/// - FillMethod::None, or an amount of 1 or more: the four corners;
/// - an amount of 0 or less (or NaN): no points;
/// - Horizontal / Vertical: the bar of that fraction of the width / height from the origin edge;
/// - Radial360: the centre, then the border points from the origin direction along the sweep of
///   amount x 360 degrees (angles measured in the unit square, so a quarter is a quarter of the
///   area of a square), including every corner passed.
/// Out-of-range origins read as 0. With `round`, the whole shape and Radial360 fills follow the
/// ellipse inscribed in the rectangle instead of its border (the centre first, then the arc);
/// bars stay bars.
std::vector<glm::vec2> FillShape(FillMethod method, float amount, int origin, bool clockwise, bool round = false);
inline std::vector<glm::vec2> FillShape(const Image& image) {
  return FillShape(image.FillMethod, image.FillAmount, image.FillOrigin, image.Clockwise, image.Round);
}

}  // namespace Engine
