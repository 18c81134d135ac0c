/*
 * Builds meshes with the generators, both by direct call and through JSON assets, and checks that
 * the result is a usable solid. Valid shapes come from a table: each is built, compared with its
 * expected bounds, then walked triangle by triangle to show that the surface is closed, wound
 * outwards and has matching normals. Bad arguments must still produce a mesh, built from clamped
 * values, along with a single error line. The asset tests share a fixture that writes a case,
 * loads it, reads the log and passes the mesh to that case's own check.
 */
#include <cmath>
#include <functional>
#include <map>
#include <span>
#include <tuple>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "Engine/Render/MeshGenerators.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// One row of the shape table. MinVertices is a floor rather than an exact count, so a generator
// may split more vertices at its edges without failing the test.
struct GeneratorCase {
  const char* Name;
  std::function<void(Mesh&)> Make;
  glm::vec3 Size;    // expected bounds
  glm::vec3 Centre;
  bool Convex;       // every triangle then faces away from the bounds' centre
  std::size_t MinVertices;
};

// The box floors count a vertex grid per face: 6 * 2 * 2 = 24 undivided and 6 * 5 * 5 = 150 with
// four subdivisions. The wheel's axis runs along x, so its radius of 0.34 gives 0.68 in y and z.
// The car body stands on y = 0, which puts its centre at half of 1.4.
const GeneratorCase GeneratorCases[] = {
    {"box", [](Mesh& m) { MakeBox(m, {2, 1, 3}, 1); }, {2, 1, 3}, {0, 0, 0}, true, 24},
    {"box subdivided", [](Mesh& m) { MakeBox(m, {1, 1, 1}, 4); }, {1, 1, 1}, {0, 0, 0}, true, 150},
    {"wheel", [](Mesh& m) { MakeCylinder(m, 0.34f, 0.24f, 24); }, {0.24f, 0.68f, 0.68f}, {0, 0, 0}, true, 96},
    {"car body", [](Mesh& m) { MakeCarBody(m, 4.2f, 1.8f, 1.4f, 6); }, {1.8f, 1.4f, 4.2f}, {0, 0.7f, 0}, false, 500},
};

using Key = std::tuple<long, long, long>;
// Rounds to steps of 1/10000 unit, so split vertices that differ only in their last bits normally
// get the same key, and the integers give the map a strict order.
Key Quantise(const glm::vec3& p) {
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// t is the offset of a triangle's first index, so a multiple of three and not the triangle's
// number. Nothing is range checked here; the indices must already be valid.
glm::vec3 Corner(const Mesh& m, std::size_t t, int k) { return m.Vertices[static_cast<std::size_t>(m.Triangles[t + k])]; }

// Every directed edge, matched by position, must be cancelled by its reverse: the surface is
// closed and wound one way throughout (split vertices at sharp edges share positions).
int UnmatchedEdges(const Mesh& m) {
  std::map<std::pair<Key, Key>, int> edges;
  for (std::size_t t = 0; t < m.Triangles.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      const Key a = Quantise(Corner(m, t, k));
      const Key b = Quantise(Corner(m, t, (k + 1) % 3));
      // Both directions share one key, smaller end first: A to B adds one, B to A takes one away.
      // Neighbours wound alike leave 0, an open border leaves 1 or -1, and a flipped neighbour
      // leaves 2 or -2. An edge whose ends fall on the same key is only counted down, so a
      // collapsed edge is reported as well.
      if (a < b) {
        ++edges[{a, b}];
      } else {
        --edges[{b, a}];
      }
    }
  }
  int unmatched = 0;
  for (const auto& [edge, count] : edges) unmatched += count != 0;
  return unmatched;
}

// Sums the signed tetrahedra spanned by the origin and each triangle. On a closed surface the
// parts outside it cancel wherever the origin lies: the 2 by 1 by 3 box gives 6, or -6 if wound
// inwards. On an open surface the sum depends on the origin, so it needs the edge check beside it.
float SignedVolume(const Mesh& m) {
  float volume = 0;
  for (std::size_t t = 0; t < m.Triangles.size(); t += 3) {
    volume += glm::dot(Corner(m, t, 0), glm::cross(Corner(m, t, 1), Corner(m, t, 2))) / 6.0f;
  }
  return volume;
}

TEST(MeshGeneratorsTest, GeneratedMeshesAreClosedOutwardAndSized) {
  for (const GeneratorCase& c : GeneratorCases) {
    SCOPED_TRACE(c.Name);
    Mesh mesh;
    c.Make(mesh);
    // These are assertions because the loops below index Normals with values taken from Triangles;
    // carrying on after a failure could read past the end.
    ASSERT_TRUE(mesh.Validate(c.Name));
    ASSERT_EQ(mesh.Normals.size(), mesh.Vertices.size());
    ASSERT_EQ(mesh.UV.size(), mesh.Vertices.size());
    EXPECT_GE(mesh.Vertices.size(), c.MinVertices);
    const Bounds& bounds = mesh.GetBounds();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(bounds.Size()[axis], c.Size[axis], 1e-4f) << "axis " << axis;
      EXPECT_NEAR(bounds.Center[axis], c.Centre[axis], 1e-4f) << "axis " << axis;
    }
    EXPECT_EQ(UnmatchedEdges(mesh), 0);
    EXPECT_GT(SignedVolume(mesh), 0);  // closed and wound with cross(b - a, c - a) outwards

    int disagreeing = 0;
    int inward = 0;
    for (std::size_t t = 0; t < mesh.Triangles.size(); t += 3) {
      const glm::vec3 a = Corner(mesh, t, 0);
      const glm::vec3 face = glm::normalize(glm::cross(Corner(mesh, t, 1) - a, Corner(mesh, t, 2) - a));
      for (int k = 0; k < 3; ++k) {
        // A cosine of 0.98 allows about 11 degrees. That leaves room for smooth shading: on the
        // 24-segment wheel a radial normal is 7.5 degrees off its flat face, a cosine of 0.991.
        disagreeing += glm::dot(face, mesh.Normals[static_cast<std::size_t>(mesh.Triangles[t + k])]) < 0.98f;
      }
      const glm::vec3 centroid = (a + Corner(mesh, t, 1) + Corner(mesh, t, 2)) / 3.0f;
      // Facing away from the centre is a fair test for convex shapes only; a dented outline can
      // have correct faces that point back towards it.
      inward += c.Convex && glm::dot(face, centroid - bounds.Center) <= 0;
    }
    EXPECT_EQ(disagreeing, 0) << "vertex normals against their triangles' facing";
    EXPECT_EQ(inward, 0);

    Mesh recalculated;
    recalculated.CopyFrom(mesh);
    recalculated.RecalculateNormals();
    int changed = 0;
    for (std::size_t i = 0; i < mesh.Normals.size(); ++i) changed += glm::dot(recalculated.Normals[i], mesh.Normals[i]) < 0.98f;
    EXPECT_EQ(changed, 0) << "RecalculateNormals disagrees with the generator's winding";
  }
}

// Both bad arguments must share one line, joined by a semicolon. With three segments the shape is
// still a closed prism, so the edge check applies to it.
TEST(MeshGeneratorsTest, BadArgumentsFromCodeAreClampedWithOneLine) {
  LogCapture log;
  Mesh mesh;
  MakeCylinder(mesh, NAN, 0.2f, 2);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("MakeCylinder: Radius nan clamped to 0.01; Segments 2 clamped to 3"), std::string::npos)
      << log.Errors()[0];
  EXPECT_NEAR(mesh.GetBounds().Max().y, MeshGeneratorLimits::MinSize, 1e-6f);  // the rim's top
  EXPECT_EQ(UnmatchedEdges(mesh), 0);
}

struct BadAssetCase {
  const char* File;      // the asset's JSON
  const char* Expected;  // a piece of the one error line
  std::function<void(const Mesh&)> Check;
};

class GeneratedMeshAssetTest : public TorvanTest::SceneTest {
 protected:
  // Loads each case as "<prefix><index>" and expects exactly its one error line.
  void ExpectOneLineEach(std::span<const BadAssetCase> cases, const std::string& prefix) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].File);
      // The index becomes part of the asset name, and the expected texts spell that name out.
      // Inserting or reordering cases therefore means renumbering the texts after them.
      const std::string name = prefix + std::to_string(i);
      WriteContent(name, cases[i].File);
      // Cleared for each case, so that the count of one below belongs to this load alone.
      _Log.Clear();
      const auto* mesh = RuntimeRef().Assets().Load<Mesh>(name);
      ASSERT_NE(mesh, nullptr);
      ASSERT_EQ(_Log.Errors().size(), 1u);
      EXPECT_NE(_Log.Errors()[0].find(cases[i].Expected), std::string::npos) << _Log.Errors()[0];
      cases[i].Check(*mesh);
    }
  }
};

// A bad field is replaced and the rest of the asset is kept, so each check measures the clamped
// result. 100000 subdivisions become 64, for example, which gives 65 * 65 vertices on each of six
// faces.
TEST_F(GeneratedMeshAssetTest, BadFieldsAreOneLineNamingTheAssetAndClamped) {
  const BadAssetCase cases[] = {
      {R"({"type": "BoxMesh", "Size": [0, 2, 2]})", "BoxMesh \"meshes/bad0\": Size.x 0 clamped to 0.01",
       [](const Mesh& m) { EXPECT_NEAR(m.GetBounds().Size().x, 0.01f, 1e-6f); }},
      {R"({"type": "BoxMesh", "Subdivisions": 0})", "BoxMesh \"meshes/bad1\": Subdivisions 0 clamped to 1",
       [](const Mesh& m) { EXPECT_EQ(m.Vertices.size(), 24u); }},
      {R"({"type": "BoxMesh", "Subdivisions": 100000})", "Subdivisions 100000 clamped to 64",
       [](const Mesh& m) { EXPECT_EQ(m.Vertices.size(), 6u * 65 * 65); }},
      {R"({"type": "CylinderMesh", "Segments": 2, "Width": "inf"})", "CylinderMesh \"meshes/bad3\": Width inf clamped to 0.01; Segments 2",
       [](const Mesh& m) {
         EXPECT_NEAR(m.GetBounds().Size().x, 0.01f, 1e-6f);
         EXPECT_EQ(UnmatchedEdges(m), 0);
       }},
      {R"({"type": "CarBodyMesh", "Height": -1.4})", "CarBodyMesh \"meshes/bad4\": Height -1.4 clamped to 0.01",
       [](const Mesh& m) { EXPECT_NEAR(m.GetBounds().Size().y, 0.01f, 1e-5f); }},
  };
  ExpectOneLineEach(cases, "meshes/bad");
}

// A size of 1e18 used to be taken as it stands: the mesh was built light-years wide.
TEST_F(GeneratedMeshAssetTest, AbsurdSizesAreClampedToTheLargestMeshWithOneLine) {
  // Near 10000 neighbouring floats lie about 0.001 apart, so the tolerances below allow little
  // more than rounding. The cylinder is compared with twice the limit because its radius is what
  // gets clamped.
  const float max = MeshGeneratorLimits::MaxSize;
  const BadAssetCase cases[] = {
      {R"({"type": "BoxMesh", "Size": [1e18, 2, 2]})", "BoxMesh \"meshes/huge0\": Size.x 1e+18 clamped to 10000",
       [max](const Mesh& m) { EXPECT_NEAR(m.GetBounds().Size().x, max, 1e-3f); }},
      {R"({"type": "CylinderMesh", "Radius": 1e18})", "CylinderMesh \"meshes/huge1\": Radius 1e+18 clamped to 10000",
       [max](const Mesh& m) { EXPECT_NEAR(m.GetBounds().Size().y, 2 * max, 1e-2f); }},
      {R"({"type": "CarBodyMesh", "Length": 1e18, "Width": 3e38})",
       "CarBodyMesh \"meshes/huge2\": Length 1e+18 clamped to 10000; Width 3e+38 clamped to 10000",
       [max](const Mesh& m) { EXPECT_NEAR(m.GetBounds().Size().z, max, 1e-3f); }},
  };
  ExpectOneLineEach(cases, "meshes/huge");
}

TEST_F(GeneratedMeshAssetTest, GeneratedMeshesListNoVertices) {
  WriteContent("meshes/listed", R"({"type": "BoxMesh", "Vertices": [[0, 0, 0]]})");
  RuntimeRef().Assets().Load("meshes/listed");
  // The message is evaluated only when the check fails, which may be because the log is empty,
  // hence the test before reading its first line.
  EXPECT_TRUE(_Log.HasError("Vertices: unknown field")) << (_Log.Errors().empty() ? "" : _Log.Errors()[0]);
}

}  // namespace
