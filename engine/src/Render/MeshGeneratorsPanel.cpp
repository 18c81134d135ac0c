// Panels, panes and linings that follow a car shell, and the steering wheel's torus.

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "CarSurface.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/RangeChecks.h"
#include "Engine/Render/MeshGenerators.h"
#include "MeshBuilder.h"
#include "MeshGeneratorChecks.h"

namespace Engine {

namespace MeshGeneratorChecks {

std::string Torus(float& majorRadius, float& minorRadius, int& segments, int& sides) {
  using Limits = MeshGeneratorLimits;
  std::string issues;
  majorRadius = RangeChecks::Clamped(majorRadius, Limits::MinSize, Limits::MaxSize, "MajorRadius", issues);
  // Capped by the major radius as clamped just above, so the order of the two matters: a tube no
  // thicker than the ring's radius keeps place() in MakeTorus from crossing the axis.
  minorRadius = RangeChecks::Clamped(minorRadius, Limits::MinSize * 0.1f, majorRadius, "MinorRadius", issues);
  segments = RangeChecks::Clamped(segments, Limits::MinSegments, Limits::MaxSegments, "Segments", issues);
  sides = RangeChecks::Clamped(sides, Limits::MinSegments, Limits::MaxSegments, "Sides", issues);
  return issues;
}

std::string Panel(CarPanelSetup& setup) {
  std::string issues;
  setup.Lift = RangeChecks::Clamped(setup.Lift, -1.0f, 1.0f, "Lift", issues);
  setup.Thickness = RangeChecks::Clamped(setup.Thickness, 0.002f, 0.5f, "Thickness", issues);
  for (int axis = 0; axis < 2; ++axis) {
    const char* name = axis == 0 ? "Min.x/Max.x" : "Min.y/Max.y";
    float& lo = setup.Min[axis];
    float& hi = setup.Max[axis];
    // One bad bound resets both to 0. The span test below then widens them to 0 to 0.01 and adds
    // its own message.
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
      lo = hi = 0;
      issues += fmt::format("{}{} not numbers", issues.empty() ? "" : "; ", name);
    }
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo < 0.01f) {
      issues += fmt::format("{}{} span {} widened to 0.01", issues.empty() ? "" : "; ", name, hi - lo);
      hi = lo + 0.01f;
    }
  }
  return issues;
}

}  // namespace MeshGeneratorChecks

namespace {

// Rounds up so that cells are no longer than the spacing until the cap of 400 is reached: 1.05 m
// at 0.1 gives 11. A tiny extent still gets one cell.
int Cells(float extent, float spacing) { return std::clamp(static_cast<int>(std::ceil(extent / spacing)), 1, 400); }

// m along the surface between two face points, measured over a few chords.
float SurfaceLength(const CarSurface& surface, CarFace face, glm::vec2 from, glm::vec2 to) {
  // A single straight distance would cut across any bulge between the two points and give too few
  // cells.
  float length = 0;
  constexpr int Chords = 8;
  glm::vec3 last = surface.Place(surface.FacePoint(face, from));
  for (int i = 1; i <= Chords; ++i) {
    const glm::vec3 p = surface.Place(surface.FacePoint(face, glm::mix(from, to, static_cast<float>(i) / Chords)));
    length += glm::distance(last, p);
    last = p;
  }
  return length;
}

}  // namespace

void MakeCarPanel(Mesh& mesh, const CarShape& authoredShape, CarPanelSetup setup) {
  // The caller's shape stays as authored whatever Check does to this copy, and the surface is
  // built from the checked copy.
  CarShape shape = authoredShape;
  std::string issues = shape.Check();
  const std::string panelIssues = MeshGeneratorChecks::Panel(setup);
  issues += issues.empty() || panelIssues.empty() ? panelIssues : "; " + panelIssues;
  if (!issues.empty()) Log::Error("MakeCarPanel: {}", issues);

  const CarSurface surface(shape);
  const glm::vec2 lo = setup.Min;
  const glm::vec2 hi = setup.Max;
  const glm::vec2 mid = (lo + hi) * 0.5f;
  auto at = [&](float u, float v) { return glm::mix(lo, hi, glm::vec2(u, v)); };
  // A point of the slab: share 0 is the inner layer and share 1 the outer one. With Lift 0.01 and
  // Thickness 0.02 they sit 0.01 and 0.03 along the surface normal.
  auto layer = [&](float u, float v, float share) {
    const glm::vec2 p = at(u, v);
    return surface.Place(surface.FacePoint(setup.Face, p)) + surface.NormalAt(setup.Face, p) * (setup.Lift + share * setup.Thickness);
  };
  // Both counts are measured along the panel's middle lines and then used for the layers and the
  // rims alike, so rim vertices land exactly on the layers' border vertices and no gaps open.
  const int nu = Cells(SurfaceLength(surface, setup.Face, {lo.x, mid.y}, {hi.x, mid.y}), shape.Spacing);
  const int nv = Cells(SurfaceLength(surface, setup.Face, {mid.x, lo.y}, {mid.x, hi.y}), shape.Spacing);
  const glm::vec3 out = CarSurface::FaceNormal(setup.Face);
  const glm::vec3 centre = layer(0.5f, 0.5f, 0.5f);

  MeshBuilder builder;
  AddSheet(builder, nu, nv, out, [&](float u, float v) { return layer(u, v, 1); });
  // Same grid as the outer layer, but the negated direction makes AddSheet wind it the other way,
  // towards the shell.
  AddSheet(builder, nu, nv, -out, [&](float u, float v) { return layer(u, v, 0); });
  // The rims: each edge swept through the thickness, facing away from the middle.
  for (const float edge : {0.0f, 1.0f}) {
    AddSheet(builder, nu, 1, layer(0.5f, edge, 0.5f) - centre, [&](float s, float t) { return layer(s, edge, t); });
    AddSheet(builder, 1, nv, layer(edge, 0.5f, 0.5f) - centre, [&](float s, float t) { return layer(edge, t, s); });
  }
  builder.CommitTo(mesh);
  // AddSheet stored only its outward direction as a placeholder normal, so the real ones have to
  // be computed once the triangles are in the mesh.
  mesh.RecalculateNormals();
}

void MakeTorus(Mesh& mesh, float majorRadius, float minorRadius, int segments, int sides) {
  if (const std::string issues = MeshGeneratorChecks::Torus(majorRadius, minorRadius, segments, sides); !issues.empty()) {
    Log::Error("MakeTorus: {}", issues);
  }
  const float tau = glm::two_pi<float>();
  auto ring = [&](float u) { return glm::vec3(std::cos(u * tau), std::sin(u * tau), 0); };
  auto place = [&](float u, float v) {
    const float side = std::fmod(v, 1.0f) * tau;  // the seams repeat the first row and column exactly
    return ring(std::fmod(u, 1.0f)) * (majorRadius + minorRadius * std::cos(side)) + glm::vec3(0, 0, minorRadius * std::sin(side));
  };
  MeshBuilder out;
  // At v = 0.5 the tube's surface is at its nearest to the torus axis, so the way out of the tube
  // is towards the centre. With u = 0.5 on the -x side, that is +x, or -ring(0.5).
  AddSheet(out, segments, sides, -ring(0.5f), place);  // (0.5, 0.5) is on the inner equator
  // Replaces the placeholder normals: subtracting the nearest point of the tube's centre circle
  // leaves a vector straight out of the tube. With radii 2 and 0.5, p = (2.5, 0, 0) has its centre
  // at (2, 0, 0) and gets +x. Seam copies share a position, so they get the same normal.
  for (std::size_t i = 0; i < out.Vertices.size(); ++i) {
    const glm::vec3& p = out.Vertices[i];
    const glm::vec3 axis = glm::length(glm::vec2(p)) > 1e-6f ? glm::normalize(glm::vec3(p.x, p.y, 0)) * majorRadius : glm::vec3(0);
    out.Normals[i] = glm::normalize(p - axis);
  }
  out.CommitTo(mesh);
}

}  // namespace Engine
