#include <cmath>
#include <limits>
#include <memory>

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Engine/Data/ObjectIO.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class ColliderTest : public TorvanTest::SceneTest {
 protected:
  // Reads `objects` (a scene's object list) into `target` the way scene files are read.
  void Read(Scene& target, const char* objects) {
    const nlohmann::json document = nlohmann::json::parse(std::string(R"({"type": "Scene", "objects": )") + objects + "}");
    ObjectReader reader(target, RuntimeRef().Assets(), "scenes/degenerate.json");
    reader.ReadScene(document);
    reader.Finish();
  }
};

struct DegenerateCase {
  const char* Objects;   // the scene's objects; the degenerate collider sits at (0, 1, 0)
  const char* Expected;  // the one error line after the file name
};

// A static box of zero size used to print "no shape" on the first step and then dereference a
// null collision object; content checks, which read scenes without running them, saw nothing.
TEST_F(ColliderTest, ADegenerateShapeIsOneErrorAtLoadAndNothingInTheWorld) {
  WriteContent("meshes/point", R"({"type": "Mesh", "Vertices": [[0, 0, 0], [0, 0, 0], [0, 0, 0]], "Triangles": [0, 1, 2]})");
  Restart();
  const DegenerateCase cases[] = {
      {R"([{"name": "Box", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "Size": [0, 1, 1]}]}])",
       "/Box: BoxCollider: Size.x 0 must be above 0; no shape"},
      {R"([{"name": "Flat", "position": [0, 1, 0], "scale": [1, 0, 1], "components": [{"type": "BoxCollider"}]}])",
       "/Flat: BoxCollider: scale.y 0 must not be 0; no shape"},
      {R"([{"name": "Parent", "scale": [0, 1, 1], "children": [
            {"name": "Ball", "position": [0, 1, 0], "components": [{"type": "SphereCollider"}]}]}])",
       "/Parent/Ball: SphereCollider: scale.x 0 must not be 0; no shape"},
      {R"([{"name": "Ball", "position": [0, 1, 0], "components": [{"type": "SphereCollider", "Radius": -1}]}])",
       "/Ball: SphereCollider: Radius -1 must be above 0; no shape"},
      {R"([{"name": "Pill", "position": [0, 1, 0], "components": [{"type": "CapsuleCollider", "Height": "inf"}]}])",
       "/Pill: CapsuleCollider: Height inf must be finite and at least 0; no shape"},
      {R"([{"name": "Pill", "position": [0, 1, 0], "components": [{"type": "CapsuleCollider", "Radius": "inf"}]}])",
       "/Pill: CapsuleCollider: Radius inf must be finite; no shape"},
      {R"([{"name": "Pill", "position": [0, 1, 0], "components": [{"type": "CapsuleCollider", "Radius": 0}]}])",
       "/Pill: CapsuleCollider: Radius 0 must be above 0; no shape"},
      {R"([{"name": "Hull", "position": [0, 1, 0], "components": [{"type": "MeshCollider", "Convex": true}]}])",
       "/Hull: MeshCollider: no mesh to build from; no shape"},
      {R"([{"name": "Hull", "position": [0, 1, 0], "components": [
            {"type": "MeshCollider", "Convex": true, "SharedMesh": "meshes/point"}]}])",
       "/Hull: MeshCollider: the mesh spans no area; no shape"},
      {R"([{"name": "Floor", "position": [0, 1, 0], "components": [{"type": "MeshCollider", "SharedMesh": "meshes/point"}]}])",
       "/Floor: MeshCollider: the mesh has no triangle with an area; no shape"},
      {R"([{"name": "Land", "position": [0, 1, 0], "components": [{"type": "TerrainCollider"}]}])",
       "/Land: TerrainCollider: no usable terrain data; no shape"},
  };
  for (const DegenerateCase& c : cases) {
    SCOPED_TRACE(c.Objects);
    // Checking content reads scenes that never run: the problem must show there too.
    {
      Scene scratch(RuntimeRef(), false);
      _Log.Clear();
      Read(scratch, c.Objects);
      ASSERT_EQ(_Log.Errors().size(), 1u);
      EXPECT_NE(_Log.Errors()[0].find(std::string("scenes/degenerate.json: ") + c.Expected), std::string::npos)
          << _Log.Errors()[0];
    }
    Restart();
    _Log.Clear();
    Read(GetScene(), c.Objects);
    RunFrames(3);
    EXPECT_EQ(_Log.Errors().size(), 1u) << "once, not again on enable or every step";
    RaycastHit hit;
    EXPECT_FALSE(RuntimeRef().Physics().Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
  }
}

// Made in code, the shape is only known to be bad when the world builds it: one line then, and
// the body keeps its good collider while the world steps on.
TEST_F(ColliderTest, ADegenerateShapeMadeInCodeIsOneLineAndTheBodyKeepsItsOtherColliders) {
  SceneObject& ground = GetScene().CreateObject("Ground");
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>()->Size = {20, 1, 20};
  SceneObject& flat = GetScene().CreateObject("Flat");
  flat.GetTransform().SetPosition({5, 1, 0});
  flat.AddComponent<BoxCollider>()->Size = {1, 0, 1};
  SceneObject& crate = GetScene().CreateObject("Crate");
  crate.GetTransform().SetPosition({0, 2, 0});
  crate.AddComponent<BoxCollider>();
  crate.AddComponent<Rigidbody>();
  Mesh mesh;
  mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  SceneObject& lid = GetScene().CreateObject("Lid", &crate.GetTransform());
  lid.AddComponent<MeshCollider>()->SharedMesh.Reset(&mesh);
  lid.GetComponent<MeshCollider>()->Convex = true;
  RunFrames(5);
  // A dent that went wrong: the hull loses its shape, the crate keeps its box.
  mesh.Vertices[2].y = std::numeric_limits<float>::quiet_NaN();
  mesh.MarkChanged();
  RunSeconds(1.0f);
  ASSERT_EQ(_Log.Errors().size(), 2u);
  EXPECT_NE(_Log.Errors()[0].find("BoxCollider on \"Flat\": Size.y 0 must be above 0; no shape"), std::string::npos)
      << _Log.Errors()[0];
  EXPECT_NE(_Log.Errors()[1].find("MeshCollider on \"Lid\": vertex 2 is not finite; no shape"), std::string::npos)
      << _Log.Errors()[1];
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
  RaycastHit hit;
  EXPECT_FALSE(RuntimeRef().Physics().Raycast({5, 10, 0}, {0, -1, 0}, 10, hit));
}

// Fills `ball` with 50 rings of 50 vertices on a ball of `radius` m.
void MakeDenseBall(Mesh& ball, float radius) {
  constexpr int Rings = 50;
  constexpr int Segments = 50;
  for (int r = 0; r < Rings; ++r) {
    const float theta = glm::pi<float>() * (static_cast<float>(r) + 0.5f) / Rings;
    for (int s = 0; s < Segments; ++s) {
      const float phi = glm::two_pi<float>() * static_cast<float>(s) / Segments;
      ball.Vertices.push_back(radius * glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                                 std::sin(theta) * std::sin(phi)));
    }
  }
}

// A hull of every render vertex made each support query of a dense mesh walk thousands of
// points; the reduced hull keeps to a budget and still reaches where the mesh does, before and
// after a dent.
TEST_F(ColliderTest, ADenseConvexMeshGivesAHullOfFewPointsReachingWhereTheMeshDoes) {
  Mesh ball;
  MakeDenseBall(ball, 0.15f);
  SceneObject& object = GetScene().CreateObject("Ball");
  auto* collider = object.AddComponent<MeshCollider>();
  collider->SharedMesh.Reset(&ball);
  collider->Convex = true;
  const glm::vec3 scale(1.5f, 1, 1);
  for (const bool dented : {false, true}) {
    SCOPED_TRACE(dented ? "dented" : "whole");
    if (dented) {
      for (glm::vec3& v : ball.Vertices) {
        if (v.x > 0.1f) v *= 0.9f;  // one side pushed in
      }
    }
    const std::unique_ptr<btCollisionShape> shape = collider->MakeShape(scale);
    ASSERT_EQ(shape->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
    const auto& hull = static_cast<const btConvexHullShape&>(*shape);
    EXPECT_LE(static_cast<std::size_t>(hull.getNumPoints()), MeshCollider::MaxHullPoints);
    float worst = 0;
    for (int i = 0; i < 200; ++i) {  // directions spread evenly over the sphere
      const float y = 1 - 2 * (static_cast<float>(i) + 0.5f) / 200;
      const float phi = static_cast<float>(i) * 2.39996323f;
      const glm::vec3 direction(std::sqrt(1 - y * y) * std::cos(phi), y, std::sqrt(1 - y * y) * std::sin(phi));
      float full = -std::numeric_limits<float>::max();
      for (const glm::vec3& v : ball.Vertices) full = std::max(full, glm::dot(direction, v * scale));
      const btVector3 support = hull.localGetSupportingVertexWithoutMargin(btVector3(direction.x, direction.y, direction.z));
      worst = std::max(worst, full - glm::dot(direction, glm::vec3(support.x(), support.y(), support.z())));
    }
    // Exact where the reduced hull has its faces, a little more between them.
    EXPECT_LE(worst, 1.5f * MeshCollider::HullTolerance);
  }
}

}  // namespace
