/*
 * Builds boxes, cylinders and a simple two-box car body as indexed triangle meshes. Each generator
 * first clamps its own copies of the arguments through the matching MeshGeneratorChecks function,
 * logs one line if there were problems, and carries on with the clamped values, so a bad argument
 * still yields a mesh. It then fills a local MeshBuilder and ends with CommitTo, which moves the
 * lists into the mesh and leaves the builder spent. Normals are written as vertices are added, so
 * no recompute follows.
 */
#include "Engine/Render/MeshGenerators.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "Engine/Core/Log.h"
#include "MeshBuilder.h"
#include "MeshGeneratorChecks.h"
#include "RenderChecks.h"

namespace Engine {

namespace MeshGeneratorChecks {

using Limits = MeshGeneratorLimits;

// Every length shares one range, and the same issues string goes through each call so that several
// bad fields end up in one message.
float Extent(float value, const char* field, std::string& issues) {
  return RenderChecks::Clamped(value, Limits::MinSize, Limits::MaxSize, field, issues);
}

std::string Box(glm::vec3& size, int& subdivisions) {
  std::string issues;
  size.x = Extent(size.x, "Size.x", issues);
  size.y = Extent(size.y, "Size.y", issues);
  size.z = Extent(size.z, "Size.z", issues);
  subdivisions = RenderChecks::Clamped(subdivisions, Limits::MinSubdivisions, Limits::MaxSubdivisions, "Subdivisions", issues);
  return issues;
}

std::string Cylinder(float& radius, float& width, int& segments) {
  std::string issues;
  radius = Extent(radius, "Radius", issues);
  width = Extent(width, "Width", issues);
  segments = RenderChecks::Clamped(segments, Limits::MinSegments, Limits::MaxSegments, "Segments", issues);
  return issues;
}

std::string CarBody(float& length, float& width, float& height, int& subdivisions) {
  std::string issues;
  length = Extent(length, "Length", issues);
  width = Extent(width, "Width", issues);
  height = Extent(height, "Height", issues);
  subdivisions = RenderChecks::Clamped(subdivisions, Limits::MinSubdivisions, Limits::MaxSubdivisions, "Subdivisions", issues);
  return issues;
}

}  // namespace MeshGeneratorChecks

namespace {

void AddCylinderSide(MeshBuilder& out, float radius, float halfWidth, int segments) {
  const auto first = static_cast<std::int32_t>(out.Vertices.size());
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  // Runs to segments inclusive: 8 segments give 9 columns of two vertices, where column 8 sits at
  // angle 0 again but carries u = 1 instead of 0.
  for (int i = 0; i <= segments; ++i) {
    // The seam repeats the first column's position exactly (only its UV differs).
    const float angle = static_cast<float>(i % segments) * step;
    const glm::vec3 radial(0, std::cos(angle), std::sin(angle));
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    out.Add(glm::vec3(-halfWidth, 0, 0) + radial * radius, radial, {u, 0});
    out.Add(glm::vec3(halfWidth, 0, 0) + radial * radius, radial, {u, 1});
  }
  for (std::int32_t i = 0; i < segments; ++i) {
    const std::int32_t a = first + 2 * i;  // -x edge at this angle; a + 1 the +x edge
    // Winding follows tangent cross +x: near angle 0 the edge to a + 2 heads towards +z and the
    // edge to a + 1 along +x, and z cross x is +y, the outward radial.
    out.Triangle(a, a + 2, a + 1);
    out.Triangle(a + 2, a + 3, a + 1);
  }
}

// The cap makes its own rim vertices instead of reusing the side's, because its normals point
// along x while the side's are radial. The rim follows the centre directly, which the index
// arithmetic below relies on.
void AddCylinderCap(MeshBuilder& out, float radius, float x, int segments) {
  const float side = x > 0 ? 1.0f : -1.0f;
  const glm::vec3 normal(side, 0, 0);
  const std::int32_t centre = out.Add({x, 0, 0}, normal, {0.5f, 0.5f});
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    const float angle = static_cast<float>(i) * step;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    out.Add({x, radius * c, radius * s}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
  }
  for (std::int32_t i = 0; i < segments; ++i) {
    const std::int32_t a = centre + 1 + i;
    // The modulo closes the fan without a repeated vertex: with 8 segments the last triangle joins
    // rim vertices 7 and 0.
    const std::int32_t b = centre + 1 + (i + 1) % segments;
    if (side > 0) {
      out.Triangle(centre, a, b);  // increasing angle turns from +y towards +z: faces +x
    } else {
      out.Triangle(centre, b, a);
    }
  }
}

}  // namespace

void MakeBox(Mesh& mesh, glm::vec3 size, int subdivisions) {
  if (const std::string issues = MeshGeneratorChecks::Box(size, subdivisions); !issues.empty()) {
    Log::Error("MakeBox: {}", issues);
  }
  MeshBuilder out;
  AddShapedBox(out, subdivisions, [&](const glm::vec3& p) { return p * size; });
  out.CommitTo(mesh);
}

void MakeCylinder(Mesh& mesh, float radius, float width, int segments) {
  if (const std::string issues = MeshGeneratorChecks::Cylinder(radius, width, segments); !issues.empty()) {
    Log::Error("MakeCylinder: {}", issues);
  }
  MeshBuilder out;
  AddCylinderSide(out, radius, width * 0.5f, segments);
  AddCylinderCap(out, radius, width * 0.5f, segments);
  AddCylinderCap(out, radius, -width * 0.5f, segments);
  out.CommitTo(mesh);
}

void MakeCarBody(Mesh& mesh, float length, float width, float height, int subdivisions) {
  if (const std::string issues = MeshGeneratorChecks::CarBody(length, width, height, subdivisions); !issues.empty()) {
    Log::Error("MakeCarBody: {}", issues);
  }
  // Proportions of a small hatchback: the cabin sits a little rearward, narrower than the hull,
  // its roof shorter and narrower than its base (windscreen rake, tumblehome).
  const float hullHeight = height * 0.5f;
  const glm::vec3 cabinSize(width * 0.86f, height - hullHeight, length * 0.55f);
  const float cabinOffsetZ = -length * 0.05f;
  constexpr float roofTaperX = 0.12f;
  constexpr float roofTaperZ = 0.35f;

  MeshBuilder out;
  AddShapedBox(out, subdivisions, [&](const glm::vec3& p) {
    // Adding 0.5 to y puts the underside at y = 0, while x and z stay centred on the origin.
    return glm::vec3(p.x * width, (p.y + 0.5f) * hullHeight, p.z * length);
  });
  // The taper depends on height only, so every face stays planar and keeps one normal.
  AddShapedBox(out, subdivisions, [&](const glm::vec3& p) {
    const float up = p.y + 0.5f;  // 0 at the cabin's base, 1 at the roof
    // The base keeps its full size and the roof shrinks to 0.88 in x and 0.65 in z. For length 4
    // the cabin is 2.2 long at its base, from z = -1.3 to 0.9, and 1.43 long at the roof, both
    // centred on -0.2.
    return glm::vec3(p.x * cabinSize.x * (1.0f - roofTaperX * up), hullHeight + up * cabinSize.y,
                     p.z * cabinSize.z * (1.0f - roofTaperZ * up) + cabinOffsetZ);
  });
  out.CommitTo(mesh);
}

}  // namespace Engine
