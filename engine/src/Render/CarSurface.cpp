/*
 * Corrects the car outline's settings and maps points of a plain box onto the finished car
 * surface. Place rounds the box's edges first, then bends the result: heights are stretched
 * between Bottom and the profile's top at that z, and the sides lean inward above Shoulder.
 * Normals are measured by sampling Place around a point. CarShape::Check has to run before any of
 * this, because TopAt searches the profile in sorted order.
 */
#include "CarSurface.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "Engine/Core/RangeChecks.h"

namespace Engine {

void CarShape::Reflect(FieldVisitor& v) {
  v.Visit("Length", Length);
  v.Visit("Width", Width);
  v.Visit("Bottom", Bottom);
  v.Visit("Profile", Profile);
  v.Visit("Shoulder", Shoulder);
  v.Visit("Tumblehome", Tumblehome);
  v.Visit("CornerRadius", CornerRadius);
  v.Visit("Spacing", Spacing);
  v.Visit("FrontAxle", FrontAxle);
  v.Visit("RearAxle", RearAxle);
  v.Visit("WheelHeight", WheelHeight);
  v.Visit("ArchRadius", ArchRadius);
  v.Visit("ArchInner", ArchInner);
  v.Visit("BedFront", BedFront);
  v.Visit("BedWallHeight", BedWallHeight);
}

std::string CarShape::Check() {
  using RangeChecks::Clamped;
  std::string issues;
  // Length and Width come first because later limits are derived from them.
  Length = Clamped(Length, 0.5f, 30.0f, "Length", issues);
  Width = Clamped(Width, 0.3f, 10.0f, "Width", issues);
  Bottom = Clamped(Bottom, 0.0f, 5.0f, "Bottom", issues);
  Shoulder = Clamped(Shoulder, 0.0f, 10.0f, "Shoulder", issues);
  Tumblehome = Clamped(Tumblehome, 0.0f, 0.5f, "Tumblehome", issues);
  // Staying under half the smallest side keeps the lower limit below the upper one when Round
  // clamps. The 1.0 is the box's height in shape space. A car 1.8 wide and 4.5 long may have a
  // radius up to 0.45.
  CornerRadius = Clamped(CornerRadius, 0.01f, std::min({Width, Length, 1.0f}) * 0.45f, "CornerRadius", issues);
  Spacing = Clamped(Spacing, 0.01f, 1.0f, "Spacing", issues);
  FrontAxle = Clamped(FrontAxle, -Length, Length, "FrontAxle", issues);
  RearAxle = Clamped(RearAxle, -Length, Length, "RearAxle", issues);
  WheelHeight = Clamped(WheelHeight, 0.0f, 5.0f, "WheelHeight", issues);
  ArchRadius = Clamped(ArchRadius, 0.0f, 2.0f, "ArchRadius", issues);
  ArchInner = Clamped(ArchInner, 0.0f, Width * 0.5f, "ArchInner", issues);
  BedFront = Clamped(BedFront, -Length * 0.5f, Length * 0.5f, "BedFront", issues);
  BedWallHeight = Clamped(BedWallHeight, 0.0f, 3.0f, "BedWallHeight", issues);
  // This must precede the sort: a NaN has no place in the order, and std::sort needs a consistent
  // one.
  const auto bad = std::remove_if(Profile.begin(), Profile.end(), [](const glm::vec2& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
  if (bad != Profile.end()) {
    issues += issues.empty() ? "" : "; ";
    issues += "Profile points that are not numbers dropped";
    Profile.erase(bad, Profile.end());
  }
  for (glm::vec2& p : Profile) p.y = std::max(p.y, Bottom + 0.05f);  // a top under the sills folds the shell
  std::sort(Profile.begin(), Profile.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
  return issues;
}

float CarShape::TopAt(float z) const {
  // With fewer than two points there is nothing to blend, so the height is constant.
  if (Profile.size() < 2) return Profile.empty() ? 1.4f : Profile.front().y;
  if (z <= Profile.front().x) return Profile.front().y;
  if (z >= Profile.back().x) return Profile.back().y;
  // The two returns above ensure that a point beyond z exists and that it has one before it.
  const auto next = std::upper_bound(Profile.begin(), Profile.end(), z, [](float value, const glm::vec2& p) { return value < p.x; });
  const glm::vec2 a = *(next - 1);
  const glm::vec2 b = *next;
  const float t = b.x > a.x ? (z - a.x) / (b.x - a.x) : 1.0f;
  // Between heights 1.0 and 1.4, a quarter of the way along, the weight is 0.0625 * 2.5 = 0.156,
  // giving 1.0625.
  return a.y + (b.y - a.y) * t * t * (3 - 2 * t);  // level at every pair: flat bonnet, roof and deck
}

// The blend in TopAt never rises above its two end points, so the highest profile point is the
// highest top.
float CarShape::RoofHeight() const {
  float roof = Profile.empty() ? 1.4f : Profile.front().y;
  for (const glm::vec2& p : Profile) roof = std::max(roof, p.y);
  return roof;
}

CarSurface::CarSurface(const CarShape& shape)
    : _Shape(shape), _Half(shape.Width * 0.5f, 1, shape.Length * 0.5f), _Roof(shape.RoofHeight()) {}

glm::vec3 CarSurface::Round(const glm::vec3& p) const {
  const float r = _Shape.CornerRadius;
  const glm::vec3 lo(-_Half.x + r, r, -_Half.z + r);
  const glm::vec3 hi(_Half.x - r, 1 - r, _Half.z - r);
  // The nearest point of the box shrunk by r; the result is pushed out from it to distance r. On
  // the flat part of a face that distance is already r and the point stays. At an edge with r =
  // 0.1 the offset (0.1, 0.1) shrinks to about (0.071, 0.071). A point inside the shrunken box has
  // no offset and is returned as it is.
  const glm::vec3 inner = glm::clamp(p, lo, hi);
  const glm::vec3 out = p - inner;
  const float length = glm::length(out);
  return length > 1e-7f ? inner + out * (r / length) : p;
}

glm::vec3 CarSurface::Bend(const glm::vec3& q) const {
  const float top = _Shape.TopAt(q.z);
  const float y = _Shape.Bottom + q.y * (top - _Shape.Bottom);
  // Runs from 0 at the shoulder to 1 at the roof. With the shoulder at 0.9 and the roof at 1.4, y
  // = 1.15 gives 0.5, so a Tumblehome of 0.1 narrows x by 5%. A roof no higher than the shoulder
  // gives no lean, which also avoids dividing by zero.
  const float lean = _Roof > _Shape.Shoulder ? glm::clamp((y - _Shape.Shoulder) / (_Roof - _Shape.Shoulder), 0.0f, 1.0f) : 0.0f;
  return {q.x * (1 - _Shape.Tumblehome * lean), y, q.z};
}

glm::vec3 CarSurface::Place(const glm::vec3& boxPoint) const { return Bend(Round(boxPoint)); }

// Face coordinates are (x, z) on the top, (z, y) on the sides and (x, y) at the front and back.
glm::vec3 CarSurface::FacePoint(CarFace face, glm::vec2 at) const {
  switch (face) {
    case CarFace::Top: return {at.x, 1, at.y};
    case CarFace::Right: return {_Half.x, at.y, at.x};
    case CarFace::Left: return {-_Half.x, at.y, at.x};
    case CarFace::Front: return {at.x, at.y, _Half.z};
    case CarFace::Back: return {at.x, at.y, -_Half.z};
  }
  return {0, 0, 0};
}

glm::vec3 CarSurface::FaceNormal(CarFace face) {
  switch (face) {
    case CarFace::Top: return {0, 1, 0};
    case CarFace::Right: return {1, 0, 0};
    case CarFace::Left: return {-1, 0, 0};
    case CarFace::Front: return {0, 0, 1};
    case CarFace::Back: return {0, 0, -1};
  }
  return {0, 1, 0};
}

glm::vec3 CarSurface::NormalAt(CarFace face, glm::vec2 at) const {
  constexpr float Step = 0.005f;
  const glm::vec3 du = Place(FacePoint(face, at + glm::vec2(Step, 0))) - Place(FacePoint(face, at - glm::vec2(Step, 0)));
  const glm::vec3 dv = Place(FacePoint(face, at + glm::vec2(0, Step))) - Place(FacePoint(face, at - glm::vec2(0, Step)));
  glm::vec3 n = glm::cross(du, dv);
  const float length = glm::length(n);
  // Written as a negated test so that a NaN length also falls back to the flat face's normal.
  if (!(length > 1e-12f)) return FaceNormal(face);
  n /= length;
  // The cross product points inward on some faces: on the top, x cross z gives -y. Comparing with
  // the face's direction turns it outward.
  return glm::dot(n, FaceNormal(face)) < 0 ? -n : n;
}

}  // namespace Engine
