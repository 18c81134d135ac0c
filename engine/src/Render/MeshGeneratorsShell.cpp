// The car shell: a welded lattice over the outline's rounded box, with arches cut round the wheels.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

#include "CarSurface.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/MeshGenerators.h"
#include "MeshBuilder.h"

namespace Engine {

namespace {

constexpr int MaxCells = 800;  // per axis: a 0.01 m spacing on a 8 m car

int Cells(float extent, float spacing) {
  return std::clamp(static_cast<int>(std::lround(extent / spacing)), 2, MaxCells);
}

// The lattice has a single number of height rows for the whole car although the top line varies,
// so an average along the length picks it. Dividing by Samples - 1 makes the samples include both
// ends.
float MeanHeight(const CarShape& shape) {
  float sum = 0;
  constexpr int Samples = 32;
  for (int i = 0; i < Samples; ++i) {
    const float z = (static_cast<float>(i) / (Samples - 1) - 0.5f) * shape.Length;
    sum += shape.TopAt(z) - shape.Bottom;
  }
  return sum / Samples;
}

// Lattice stations along z spread evenly over the length of the top line, so a steep
// windscreen or cab back gets as many rows as a flat roof.
std::vector<float> Stations(const CarShape& shape, float spacing) {
  constexpr int Samples = 512;
  // Running length of the top line from the rear end to each sample. A stretch that climbs 1 m
  // over 1 m of z counts as about 1.41, so it receives about 1.41 times the rows of a flat metre.
  std::vector<float> along(Samples + 1, 0);
  const auto zAt = [&](int i) { return (static_cast<float>(i) / Samples - 0.5f) * shape.Length; };
  for (int i = 1; i <= Samples; ++i) {
    along[static_cast<std::size_t>(i)] = along[static_cast<std::size_t>(i - 1)] +
                                         glm::length(glm::vec2(zAt(i) - zAt(i - 1), shape.TopAt(zAt(i)) - shape.TopAt(zAt(i - 1))));
  }
  const int cells = Cells(along.back(), spacing);
  std::vector<float> stations(static_cast<std::size_t>(cells + 1));
  // Never reset inside the loop: targets only grow with k, so one forward walk serves all
  // stations. Starting at 1 keeps along[i - 1] valid.
  std::size_t i = 1;
  for (int k = 0; k <= cells; ++k) {
    const float target = along.back() * static_cast<float>(k) / static_cast<float>(cells);
    while (i < Samples && along[i] < target) ++i;
    const float span = along[i] - along[i - 1];
    // Position of the target between two samples: with lengths 1.0 and 1.2 and a target of 1.05, t
    // is 0.25. The same share is then applied to the samples' z.
    const float t = span > 0 ? std::clamp((target - along[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
    stations[static_cast<std::size_t>(k)] = zAt(static_cast<int>(i) - 1) + t * (zAt(static_cast<int>(i)) - zAt(static_cast<int>(i) - 1));
  }
  // Pinning the ends keeps rounding in the running sum from making the shell shorter or longer
  // than Length.
  stations.front() = -shape.Length * 0.5f;
  stations.back() = shape.Length * 0.5f;
  return stations;
}

// The six faces of the lattice: the fixed axis and whether it sits at its far end, then the two
// running axes with cross(u, v) pointing out, as for the generated boxes.
struct LatticeFace {
  int Fixed;
  bool AtMax;
  int U, V;
};
// For instance y cross z is +x for the far x face, and z cross y is -x for the near one. Swapping
// U and V in a row would turn that face inside out.
constexpr LatticeFace LatticeFaces[] = {
    {0, true, 1, 2}, {0, false, 2, 1}, {1, true, 2, 0}, {1, false, 0, 2}, {2, true, 0, 1}, {2, false, 1, 0},
};

// The rounded box as one welded surface: vertices on shared edges are made once.
void AddLattice(MeshBuilder& out, const CarSurface& surface, float spacing) {
  const CarShape& shape = surface.Shape();
  const std::vector<float> stations = Stations(shape, spacing);
  const std::array<int, 3> n{Cells(shape.Width, spacing), Cells(MeanHeight(shape), spacing), static_cast<int>(stations.size()) - 1};
  const glm::vec3 half = surface.HalfSize();
  // One slot per lattice point, -1 until a face first asks for it. Interior points have slots too
  // but are never requested: counts of 2, 2 and 3 cells make 3 × 3 × 4 = 36 slots.
  std::vector<std::int32_t> made(static_cast<std::size_t>((n[0] + 1) * (n[1] + 1) * (n[2] + 1)), -1);
  auto vertex = [&](const std::array<int, 3>& at) {
    // x varies fastest, then y, then z. The reference stays valid across out.Add because only the
    // builder's lists grow there, not made.
    std::int32_t& slot = made[static_cast<std::size_t>(at[0] + (n[0] + 1) * (at[1] + (n[1] + 1) * at[2]))];
    if (slot < 0) {
      const glm::vec3 share(static_cast<float>(at[0]) / static_cast<float>(n[0]), static_cast<float>(at[1]) / static_cast<float>(n[1]),
                            static_cast<float>(at[2]) / static_cast<float>(n[2]));
      // The box point mixes units: x runs from -half.x to half.x, y is a 0 to 1 share of the
      // height, and z is the station's actual position. The normal stored below is a placeholder
      // that both callers recompute.
      const glm::vec3 box((share.x - 0.5f) * 2 * half.x, share.y, stations[static_cast<std::size_t>(at[2])]);
      slot = out.Add(surface.Place(box), {0, 1, 0}, {share.x, share.z});
    }
    return slot;
  };
  for (const LatticeFace& face : LatticeFaces) {
    std::array<int, 3> at{};
    // Set once per face, since corner() overwrites only the two running axes.
    at[static_cast<std::size_t>(face.Fixed)] = face.AtMax ? n[static_cast<std::size_t>(face.Fixed)] : 0;
    const int nu = n[static_cast<std::size_t>(face.U)];
    const int nv = n[static_cast<std::size_t>(face.V)];
    for (int b = 0; b < nv; ++b) {
      for (int a = 0; a < nu; ++a) {
        auto corner = [&](int da, int db) {
          at[static_cast<std::size_t>(face.U)] = a + da;
          at[static_cast<std::size_t>(face.V)] = b + db;
          return vertex(at);
        };
        // Each call rewrites the shared at array, so only the returned indices are kept. The
        // corners go round the cell from U towards V, which makes both triangles face along
        // cross(U, V).
        const std::int32_t c00 = corner(0, 0), c10 = corner(1, 0), c11 = corner(1, 1), c01 = corner(0, 1);
        out.Triangle(c00, c10, c11);
        out.Triangle(c00, c11, c01);
      }
    }
  }
}

// An axis-aligned block of separate faces, about `spacing` between vertices.
void AddBlock(MeshBuilder& out, const glm::vec3& lo, const glm::vec3& hi, float spacing) {
  const glm::vec3 size = hi - lo;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    for (const float side : {0.0f, 1.0f}) {
      glm::vec3 outward(0);
      outward[axis] = side > 0 ? 1.0f : -1.0f;
      // The axes are taken in cyclic order, so u cross v points along +axis on both sides. The
      // face at lo depends on AddSheet flipping the winding to match outward.
      AddSheet(out, Cells(size[u], spacing), Cells(size[v], spacing), outward, [&](float s, float t) {
        glm::vec3 p = lo;
        p[axis] += side * size[axis];
        p[u] += s * size[u];
        p[v] += t * size[v];
        return p;
      });
    }
  }
}

void AddBedWalls(MeshBuilder& out, const CarShape& shape) {
  if (shape.BedWallHeight <= 0) return;
  constexpr float Wall = 0.06f;  // m thick
  const float rear = -shape.Length * 0.5f + 0.02f;
  // The base is sunk 0.02 below the top line at the middle of the bed so that the walls overlap
  // the shell. The block's height adds the 0.02 back, leaving BedWallHeight above that line.
  const float floor = shape.TopAt((shape.BedFront + rear) * 0.5f) - 0.02f;
  const float outer = shape.Width * 0.5f;
  for (const float side : {-1.0f, 1.0f}) {
    const float a = side * outer;
    const float b = side * (outer - Wall);
    // min and max order the corners for either side: at a width of 1.8 the left wall spans x from
    // -0.9 to -0.84 and the right one 0.84 to 0.9.
    AddBlock(out, {std::min(a, b), floor, rear}, {std::max(a, b), floor + 0.02f + shape.BedWallHeight, shape.BedFront}, shape.Spacing);
  }
}

struct Wheel {
  float Side;   // -1 left, 1 right
  glm::vec2 At; // (height, z) of the centre
};

std::array<Wheel, 4> Wheels(const CarShape& shape) {
  return {Wheel{-1, {shape.WheelHeight, shape.FrontAxle}}, Wheel{1, {shape.WheelHeight, shape.FrontAxle}},
          Wheel{-1, {shape.WheelHeight, shape.RearAxle}}, Wheel{1, {shape.WheelHeight, shape.RearAxle}}};
}

float ArchDistance(const Wheel& wheel, const glm::vec3& p) { return glm::length(glm::vec2(p.y, p.z) - wheel.At); }

// Multiplying by Side mirrors the left half onto the right, so x = -0.8 on a left wheel compares
// as 0.8.
bool Outboard(const Wheel& wheel, const glm::vec3& p, float inner) { return p.x * wheel.Side > inner; }

// Pulls the lattice points next to each arch onto its circle, then drops the triangles inside,
// so the opening's edge is smooth rather than a staircase of cells.
void CutArches(MeshBuilder& out, const CarShape& shape) {
  // With a spacing of 0.1 and an arch radius of 0.35, points between 0.27 and 0.43 from the wheel
  // centre are moved.
  const float band = shape.Spacing * 0.8f;
  for (const Wheel& wheel : Wheels(shape)) {
    for (glm::vec3& p : out.Vertices) {
      // The small margin leaves points lying on the ArchInner plane itself where they are.
      if (!Outboard(wheel, p, shape.ArchInner + 1e-4f)) continue;
      const glm::vec2 off = glm::vec2(p.y, p.z) - wheel.At;
      const float d = glm::length(off);
      if (d > 1e-5f && std::abs(d - shape.ArchRadius) < band) {
        // Scales the offset without turning it: a point 0.40 out with a radius of 0.35 keeps its
        // direction and is scaled by 0.875. The d test above also keeps this division away from
        // zero.
        const glm::vec2 on = wheel.At + off * (shape.ArchRadius / d);
        p.y = on.x;
        p.z = on.y;
      }
    }
  }
  // Has to follow the moves above, because the centroids are judged at the new positions. Only
  // triangles are dropped; their vertices stay in the list so that the remaining indices hold.
  std::vector<std::int32_t> kept;
  kept.reserve(out.Triangles.size());
  for (std::size_t t = 0; t < out.Triangles.size(); t += 3) {
    const glm::vec3 centroid = (out.Vertices[static_cast<std::size_t>(out.Triangles[t])] + out.Vertices[static_cast<std::size_t>(out.Triangles[t + 1])] +
                                out.Vertices[static_cast<std::size_t>(out.Triangles[t + 2])]) / 3.0f;
    bool inside = false;
    for (const Wheel& wheel : Wheels(shape)) {
      inside = inside || (Outboard(wheel, centroid, shape.ArchInner) && ArchDistance(wheel, centroid) < shape.ArchRadius - 1e-4f);
    }
    if (!inside) kept.insert(kept.end(), out.Triangles.begin() + static_cast<std::ptrdiff_t>(t), out.Triangles.begin() + static_cast<std::ptrdiff_t>(t + 3));
  }
  out.Triangles = std::move(kept);
}

void AddFacing(MeshBuilder& out, std::int32_t a, std::int32_t b, std::int32_t c, const glm::vec3& outward) {
  const auto at = [&](std::int32_t i) { return out.Vertices[static_cast<std::size_t>(i)]; };
  // Uses the same cross product as Mesh::FaceNormal, so a negative dot means the triangle would
  // face away, and exchanging two corners turns it round.
  if (glm::dot(glm::cross(at(b) - at(a), at(c) - at(a)), outward) < 0) std::swap(b, c);
  out.Triangle(a, b, c);
}

// Each arch's lining: the half-tube over the wheel and the wall inboard of it.
void AddArchLinings(MeshBuilder& out, const CarShape& shape) {
  const float r = shape.ArchRadius;
  // Angle from straight up at which the arch circle meets the height Bottom. With Bottom 0.2,
  // WheelHeight 0.3 and r 0.4 the cosine is -0.25 and reach about 1.82 rad, so the arch sweeps
  // from -1.82 to 1.82. A circle that stays above Bottom clamps to -1 and becomes a full turn.
  const float reach = std::acos(std::clamp((shape.Bottom - shape.WheelHeight) / r, -1.0f, 1.0f));
  const int around = Cells(2 * reach * r, shape.Spacing);
  const float outer = shape.Width * 0.5f;
  for (const Wheel& wheel : Wheels(shape)) {
    auto rim = [&](float u, float x) {
      // Angle 0 is the top of the arch and growing angles lean towards +z.
      const float angle = -reach + 2 * reach * u;
      return glm::vec3(wheel.Side * x, wheel.At.x + r * std::cos(angle), wheel.At.y + r * std::sin(angle));
    };
    // At the middle of the sheet, the top of the arch, the visible side faces down onto the wheel,
    // hence the -y direction.
    AddSheet(out, around, Cells(outer - shape.ArchInner, shape.Spacing), {0, -1, 0},
             [&](float u, float v) { return rim(u, shape.ArchInner + v * (outer - shape.ArchInner)); });
    const glm::vec3 facing(wheel.Side, 0, 0);
    const std::int32_t centre = out.Add({wheel.Side * shape.ArchInner, wheel.At.x, wheel.At.y}, facing, {0.5f, 0.5f});
    const auto first = static_cast<std::int32_t>(out.Vertices.size());
    // The rim points are made afresh, so the wall shares no vertices with the half-tube. They must
    // follow first without a break for the fan's indices.
    for (int i = 0; i <= around; ++i) out.Add(rim(static_cast<float>(i) / static_cast<float>(around), shape.ArchInner), facing, {0, 0});
    for (std::int32_t i = 0; i < around; ++i) AddFacing(out, centre, first + i, first + i + 1, facing);
    // Closes the fan along the straight line between the rim's two ends.
    AddFacing(out, centre, first + around, first, facing);
  }
}

CarShellSlot SlotOf(const CarShape& shape, float roof, const glm::vec3& p) {
  // Tested first, so low triangles are underside even within the bed. All limits are applied to a
  // triangle's centroid, which means slot borders follow whole triangles.
  if (p.y < shape.Bottom + 0.08f) return CarShellSlot::Underside;
  const float top = shape.TopAt(p.z);
  // Roof needs both a top line near its highest level and a point close under it. With roof 1.4
  // and a top of 1.38, a centroid at 1.33 is paint, while one at 1.1, above a shoulder of 0.9,
  // becomes window.
  const bool onRoof = top > roof - 0.04f && p.y > top - 0.1f;
  const bool inBed = shape.BedWallHeight > 0 && p.z < shape.BedFront - 0.05f;
  return p.y > shape.Shoulder + 0.03f && !onRoof && !inBed ? CarShellSlot::WindowTint : CarShellSlot::Paint;
}

// The two counts are running totals in the order MakeCarShell appends: 1000 shell and 120 wall
// triangles arrive as 1000 and 1120, and whatever follows is lining. Changing that order would put
// triangles in the wrong slots.
void CommitSlots(MeshBuilder& out, Mesh& mesh, const CarShape& shape, std::size_t shellTriangles, std::size_t paintTriangles) {
  std::array<std::vector<std::int32_t>, 3> slots;
  const float roof = shape.RoofHeight();
  for (std::size_t t = 0; t < out.Triangles.size(); t += 3) {
    std::size_t slot = static_cast<std::size_t>(CarShellSlot::Underside);  // the arch linings
    if (t < shellTriangles * 3) {
      const glm::vec3 centroid = (out.Vertices[static_cast<std::size_t>(out.Triangles[t])] + out.Vertices[static_cast<std::size_t>(out.Triangles[t + 1])] +
                                  out.Vertices[static_cast<std::size_t>(out.Triangles[t + 2])]) / 3.0f;
      slot = static_cast<std::size_t>(SlotOf(shape, roof, centroid));
    } else if (t < paintTriangles * 3) {
      slot = static_cast<std::size_t>(CarShellSlot::Paint);  // the bed walls
    }
    slots[slot].insert(slots[slot].end(), out.Triangles.begin() + static_cast<std::ptrdiff_t>(t), out.Triangles.begin() + static_cast<std::ptrdiff_t>(t + 3));
  }
  // The triangles now live in slots, so the mesh is committed with an empty list. AddSubMesh must
  // come after CommitTo, which clears the submeshes.
  out.Triangles.clear();
  out.CommitTo(mesh);
  // Empty slots are passed on too, so the order keeps matching the CarShellSlot values used as
  // indices.
  for (const auto& slot : slots) mesh.AddSubMesh(slot);
}

// Takes the shape by reference so that any change Check makes carries through to the generator.
void ReportShape(const char* generator, CarShape& shape) {
  if (const std::string issues = shape.Check(); !issues.empty()) Log::Error("{}: {}", generator, issues);
}

}  // namespace

void MakeCarShell(Mesh& mesh, CarShape shape) {
  ReportShape("MakeCarShell", shape);
  const CarSurface surface(shape);
  MeshBuilder out;
  AddLattice(out, surface, shape.Spacing);
  // The cut must come before the walls and linings are added, since it tests every triangle in the
  // builder and would also drop lining triangles inside the arch circle. The shell count is taken
  // afterwards, once the dropped ones are gone.
  if (shape.ArchRadius > 0) CutArches(out, shape);
  const std::size_t shellTriangles = out.Triangles.size() / 3;
  AddBedWalls(out, shape);
  const std::size_t paintTriangles = out.Triangles.size() / 3;
  if (shape.ArchRadius > 0) AddArchLinings(out, shape);
  CommitSlots(out, mesh, shape, shellTriangles, paintTriangles);
  mesh.RecalculateNormals();
}

void MakeCarHull(Mesh& mesh, CarShape shape, float spacing) {
  ReportShape("MakeCarHull", shape);
  // Replaces the shape's own spacing after the check. Finiteness is tested first because
  // std::clamp would let a NaN through; such a value becomes 0.3.
  shape.Spacing = std::clamp(std::isfinite(spacing) ? spacing : 0.3f, 0.05f, 1.0f);
  MeshBuilder out;
  // The hull skips the arches and slots, leaving one plain triangle list with closed sides.
  AddLattice(out, CarSurface(shape), shape.Spacing);
  AddBedWalls(out, shape);
  out.CommitTo(mesh);
  mesh.RecalculateNormals();
}

}  // namespace Engine
