// The generated car bodies: dense, even shells open at the wheels, and parts that lie on them.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "Engine/Core/MathUtil.h"
#include "Engine/Render/MeshGenerators.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// Runs on the real content instead of an empty test folder, because the shells are loaded as
// assets.
class CarMeshGeneratorsTest : public TorvanTest::SceneTest {
 protected:
  CarMeshGeneratorsTest() {
    // The runtime made by the base fixture is destroyed first; assigning the new one directly
    // would keep both alive while the second is built. Preferences stay in the test's own folder,
    // away from the real content.
    _Runtime.reset();
    RuntimeSettings settings;
    settings.ContentRoot = TorvanTest::ContentRoot();
    settings.PreferencesFile = _Content / "preferences.json";
    _Runtime = std::make_unique<Runtime>(settings);
  }
  const CarShellMesh& Shell(const std::string& car) {
    const auto* shell = RuntimeRef().Assets().Load<CarShellMesh>("meshes/" + car + "_shell");
    EXPECT_NE(shell, nullptr) << car;
    return *shell;
  }
};

const std::array<const char*, 3> Cars{"hatchback", "sports", "pickup"};

// Looks up corner k of triangle t within one slot. Triangles holds three indices per triangle for
// the whole mesh, so a run starting at triangle 10 with t = 2 and k = 1 reads index (10 + 2) · 3 +
// 1 = 37.
glm::vec3 Corner(const Mesh& m, int slot, std::size_t t, int k) {
  const SubMesh run = m.SubMeshAt(slot);
  return m.Vertices[static_cast<std::size_t>(m.Triangles[(static_cast<std::size_t>(run.FirstTriangle) + t) * 3 + static_cast<std::size_t>(k)])];
}

TEST_F(CarMeshGeneratorsTest, ShellsAreDenseEvenlySpreadAndOpenRoundTheWheels) {
  for (const char* car : Cars) {
    SCOPED_TRACE(car);
    const CarShellMesh& shell = Shell(car);
    const CarShape& shape = shell.Shape;
    EXPECT_TRUE(_Log.Errors().empty());
    EXPECT_GE(shell.Vertices.size(), 10000u);
    EXPECT_LE(shell.Vertices.size(), 40000u);
    ASSERT_TRUE(shell.Validate(car));
    ASSERT_EQ(shell.SubMeshCount(), 3);
    EXPECT_TRUE(std::all_of(shell.Vertices.begin(), shell.Vertices.end(), [](const glm::vec3& p) { return IsFinite(p); }));
    const Bounds& bounds = shell.GetBounds();
    EXPECT_NEAR(bounds.Size().z, shape.Length, 1e-3f);
    EXPECT_NEAR(bounds.Size().x, shape.Width, 1e-3f);
    EXPECT_NEAR(bounds.Max().y, shape.RoofHeight(), 1e-3f);

    float longest = 0;
    int overArches = 0;
    for (int slot = 0; slot < 3; ++slot) {
      const SubMesh run = shell.SubMeshAt(slot);
      EXPECT_GT(run.TriangleCount, 0) << "slot " << slot;
      for (std::size_t t = 0; t < static_cast<std::size_t>(run.TriangleCount); ++t) {
        glm::vec3 centroid(0);
        for (int k = 0; k < 3; ++k) {
          // the arch linings' walls are fans in the dark slot, never dented from outside
          if (slot != 1) longest = std::max(longest, glm::distance(Corner(shell, slot, t, k), Corner(shell, slot, t, (k + 1) % 3)));
          centroid += Corner(shell, slot, t, k) / 3.0f;
        }
        for (const float axle : {shape.FrontAxle, shape.RearAxle}) {
          const bool outboard = std::abs(centroid.x) > shape.ArchInner + 0.01f;
          // Seen from the side, a triangle whose centre lies within the arch radius of an axle
          // would hide the wheel. Only triangles outboard of the arch's inner wall count, the
          // lining's slot is exempt, and 1 cm of tolerance spares those on the rim. The condition
          // adds 0 or 1.
          overArches += slot != 1 && outboard && glm::distance(glm::vec2(centroid.y, centroid.z), glm::vec2(shape.WheelHeight, axle)) < shape.ArchRadius - 0.01f;
        }
      }
    }
    // The limit scales with the shape's own spacing, so a finer or coarser shell is held to the
    // same evenness.
    EXPECT_LT(longest, shape.Spacing * 3) << "no stretched cells";
    EXPECT_EQ(overArches, 0) << "the body covers a wheel";
  }
}

}  // namespace
