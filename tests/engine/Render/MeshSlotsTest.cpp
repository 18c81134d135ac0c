/*
 * Checks how a mesh is divided into slots, each a run of triangles, and how a renderer picks a
 * material for each slot. The first tests follow the runs themselves, from a file, from code,
 * through copies and when out of range. The later ones put the same quad on two renderers and show
 * that material copies, replacements and hidden slots stay with the renderer they were set on. The
 * fixture writes the two shared materials first, so that any test can load them by name.
 */
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshGenerators.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// A unit quad facing -z: slot 0 the upper-left triangle, slot 1 the lower-right one.
constexpr const char* QuadVertices = R"("Vertices": [[-1, -1, 0], [-1, 1, 0], [1, 1, 0], [1, -1, 0]],
    "Triangles": [0, 1, 2, 0, 2, 3])";

// Runs are counted in triangles, not indices: {1, 1} covers entries 3 to 5 of the triangle list.
bool SameRun(const SubMesh& a, const SubMesh& b) {
  return a.FirstTriangle == b.FirstTriangle && a.TriangleCount == b.TriangleCount;
}

class MeshSlotsTest : public TorvanTest::SceneTest {
 protected:
  MeshSlotsTest() {
    WriteContent("materials/red", R"({"type": "Material", "Color": "#FF0000"})");
    WriteContent("materials/blue", R"({"type": "Material", "Color": "#0000FF"})");
  }

  Mesh* LoadQuad(const char* name, const std::string& subMeshes) {
    // QuadVertices ends without a comma, so a non-empty subMeshes must bring its own leading one.
    // An empty string leaves the file without a SubMeshes field.
    WriteContent(name, std::string(R"({"type": "Mesh", )") + QuadVertices + subMeshes + "}");
    return RuntimeRef().Assets().Load<Mesh>(name);
  }

  MeshRenderer& AddQuad(Mesh& mesh) {
    SceneObject& o = GetScene().CreateObject("Quad");
    o.AddComponent<MeshFilter>()->SharedMesh = &mesh;
    auto* renderer = o.AddComponent<MeshRenderer>();
    // Both materials are set whatever number of slots the mesh has, so material lookups can be
    // tested on a quad with a single slot.
    renderer->Materials = {Shared("materials/red"), Shared("materials/blue")};
    return *renderer;
  }

  Engine::Material* Shared(const char* name) { return RuntimeRef().Assets().Load<Engine::Material>(name); }
};

TEST_F(MeshSlotsTest, AMeshFileListsTheTrianglesOfEachSlotAndOlderFilesAreOneSlot) {
  const Mesh* twoSlots = LoadQuad("meshes/two", R"(, "SubMeshes": [
      {"FirstTriangle": 0, "TriangleCount": 1}, {"FirstTriangle": 1, "TriangleCount": 1}])");
  ASSERT_NE(twoSlots, nullptr);
  EXPECT_EQ(twoSlots->SubMeshCount(), 2);
  EXPECT_TRUE(SameRun(twoSlots->SubMeshAt(0), {0, 1}));
  EXPECT_TRUE(SameRun(twoSlots->SubMeshAt(1), {1, 1}));
  // A slot past the end reads as an empty run, so callers may ask for any slot without checking
  // the count first.
  EXPECT_TRUE(SameRun(twoSlots->SubMeshAt(2), {0, 0}));

  const Mesh* oneSlot = LoadQuad("meshes/one", "");
  ASSERT_NE(oneSlot, nullptr);
  EXPECT_EQ(oneSlot->SubMeshCount(), 1);
  EXPECT_TRUE(SameRun(oneSlot->SubMeshAt(0), {0, 2}));
  EXPECT_TRUE(SameRun(oneSlot->SubMeshAt(1), {0, 0}));
}

TEST_F(MeshSlotsTest, AMeshBuiltInCodeGainsASlotAfterItsOwnTrianglesAndItsCopyKeepsThem) {
  Mesh body;
  MakeBox(body, {2, 1, 4}, 1);
  const auto boxTriangles = static_cast<std::int32_t>(body.Triangles.size() / 3);
  const std::uint64_t before = body.Version();
  // Six indices make two triangles. They reuse vertices the box already has, so the new slot adds
  // no vertices of its own.
  const std::vector<std::int32_t> pane = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(body.AddSubMesh(pane), 1);
  EXPECT_GT(body.Version(), before);
  EXPECT_EQ(body.SubMeshCount(), 2);
  // Slot 0 has to be fixed to the box's own triangles when the second slot is added. If it still
  // meant the whole list, the pane would belong to both slots.
  EXPECT_TRUE(SameRun(body.SubMeshAt(0), {0, boxTriangles}));
  EXPECT_TRUE(SameRun(body.SubMeshAt(1), {boxTriangles, 2}));
  EXPECT_TRUE(body.ValidateSubMeshes("body"));

  // The private copy a mesh filter hands out for denting keeps the slots.
  body.Name = "body";
  SceneObject& o = GetScene().CreateObject("Car");
  auto* filter = o.AddComponent<MeshFilter>();
  filter->SharedMesh = &body;
  ASSERT_NE(filter->GetMesh(), nullptr);
  EXPECT_TRUE(SameRun(filter->GetMesh()->SubMeshAt(1), {boxTriangles, 2}));

  // Regenerating replaces the triangles, so runs into the old ones go with them.
  MakeBox(body, {2, 1, 4}, 2);
  EXPECT_EQ(body.SubMeshCount(), 1);
}

TEST_F(MeshSlotsTest, SubMeshRunsOutsideTheTrianglesAreOneErrorLineAndThoseSlotsDrawNothing) {
  LogCapture log;
  // The quad has two triangles. Slot 1 ends at 1 + 2 = 3, one too many, and slot 2 starts below
  // zero. In slot 3 the sum of start and count does not fit in 32 bits; wrapped round it would be
  // -2 and could pass for a valid end. Slot 4 is good and shows that bad runs before it do no
  // harm.
  const Mesh* mesh = LoadQuad("meshes/bad", R"(, "SubMeshes": [
      {"FirstTriangle": 0, "TriangleCount": 1}, {"FirstTriangle": 1, "TriangleCount": 2},
      {"FirstTriangle": -1, "TriangleCount": 1}, {"FirstTriangle": 2147483647, "TriangleCount": 2147483647},
      {"FirstTriangle": 1, "TriangleCount": 1}])");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.HasError("meshes/bad")) << log.Errors()[0];
  EXPECT_TRUE(log.HasError("slot 1")) << log.Errors()[0];
  EXPECT_TRUE(log.HasError("slot 3")) << log.Errors()[0];
  // Bad slots keep their place in the count; dropping them would shift slot 4 and pair it with
  // another material.
  EXPECT_EQ(mesh->SubMeshCount(), 5);
  EXPECT_TRUE(SameRun(mesh->SubMeshAt(0), {0, 1}));
  for (int slot : {1, 2, 3}) EXPECT_TRUE(SameRun(mesh->SubMeshAt(slot), {0, 0})) << slot;
  EXPECT_TRUE(SameRun(mesh->SubMeshAt(4), {1, 1}));

  // Made in code: nothing repairs the run, but it still reads empty.
  Mesh built;
  built.CopyFrom(*mesh);
  // The run now ends at 1 + 5 = 6 in a mesh of two triangles. The log is cleared next, so the line
  // counted below comes from the validation and not from the load.
  built.SubMeshes[4].TriangleCount = 5;
  log.Clear();
  EXPECT_FALSE(built.ValidateSubMeshes("built"));
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(SameRun(built.SubMeshAt(4), {0, 0}));
}

TEST_F(MeshSlotsTest, EachSlotDrawsItsOwnMaterialAndMissingOnesTheDefault) {
  // This quad lists no slots, so slot 1 is answered from the renderer's material list alone. A
  // null result, for an index past the list or below zero, stands for the default material.
  MeshRenderer& renderer = AddQuad(*LoadQuad("meshes/two", ""));
  EXPECT_EQ(renderer.DrawnMaterial(0), Shared("materials/red"));
  EXPECT_EQ(renderer.DrawnMaterial(1), Shared("materials/blue"));
  EXPECT_EQ(renderer.DrawnMaterial(2), nullptr);
  EXPECT_EQ(renderer.DrawnMaterial(-1), nullptr);
}

TEST_F(MeshSlotsTest, AMaterialInstanceIsThisRenderersOwnCopyAndLeavesTheSharedOneAlone) {
  Mesh* quad = LoadQuad("meshes/two", "");
  MeshRenderer& car = AddQuad(*quad);
  MeshRenderer& other = AddQuad(*quad);
  Engine::Material* blue = Shared("materials/blue");

  // The first call copies the shared material for this slot and later calls return that same copy.
  // Edits through it therefore reach neither the shared material nor the second renderer.
  Engine::Material* pane = car.MaterialInstance(1);
  ASSERT_NE(pane, nullptr);
  EXPECT_NE(pane, blue);
  EXPECT_EQ(pane->Color, blue->Color);
  EXPECT_EQ(car.MaterialInstance(1), pane);  // made once
  pane->Color = {0, 1, 0, 1};
  EXPECT_EQ(car.DrawnMaterial(1), pane);
  EXPECT_EQ(blue->Color, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(other.DrawnMaterial(1), blue);
  ASSERT_NE(car.MaterialInstance(5), nullptr);  // a slot without a material gets a default one
  EXPECT_EQ(car.MaterialInstance(5)->Color, Engine::Material().Color);

  // A clone starts from the authored materials, not the copies.
  auto* clone = GetScene().Instantiate(car);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->DrawnMaterial(1), blue);

  // A broken pane on this car only: the new material replaces the copy.
  Engine::Material* red = Shared("materials/red");
  // From here slot 1 draws red and no longer the edited copy, so changes made through the old pane
  // pointer would not show.
  car.SetMaterial(1, red);
  EXPECT_EQ(car.DrawnMaterial(1), red);
  EXPECT_EQ(other.DrawnMaterial(1), blue);
  // The list grows from two entries to four to reach slot 3. It is not six long although slot 5
  // was given an instance above: copies do not enter Materials, which is also why the clone still
  // draws blue.
  car.SetMaterial(3, blue);
  EXPECT_EQ(car.Materials.size(), 4u);
  EXPECT_EQ(car.DrawnMaterial(3), blue);
}

TEST_F(MeshSlotsTest, AHiddenSlotStaysHiddenOnThatRendererOnlyAndBadSlotsAreRefused) {
  Mesh* quad = LoadQuad("meshes/two", "");
  MeshRenderer& car = AddQuad(*quad);
  MeshRenderer& other = AddQuad(*quad);
  car.SetSlotVisible(1, false);
  EXPECT_TRUE(car.IsSlotVisible(0));
  EXPECT_FALSE(car.IsSlotVisible(1));
  EXPECT_TRUE(other.IsSlotVisible(1));
  EXPECT_EQ(car.DrawnMaterial(1), Shared("materials/blue"));  // the data stays; it is only not drawn
  car.SetSlotVisible(1, true);
  EXPECT_TRUE(car.IsSlotVisible(1));

  LogCapture log;
  // MaxSlots is the first index out of range. All three calls must be refused with a line each and
  // before anything is resized, as the unchanged size of two confirms; growing the list towards
  // INT_MAX would exhaust memory.
  car.SetSlotVisible(-1, false);
  car.SetMaterial(MeshRenderer::MaxSlots, nullptr);
  EXPECT_EQ(car.MaterialInstance(INT_MAX), nullptr);
  EXPECT_EQ(log.ErrorCountContaining("refused"), 3u);
  EXPECT_EQ(car.Materials.size(), 2u);
}

}  // namespace
