// Sub-meshes on a real GL context: each slot in its own material, per-renderer copies and hidden
// slots, and one upload per mesh change however many renderers draw it.

#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "RendererFixture.h"

using namespace Engine;
using namespace TorvanWindowedTest;

namespace {

// Builds one mesh with two material slots and any number of renderers sharing it. The tests then
// compare the colour inside each triangle with the renderer's per-frame draw and upload counts.
class RendererSlotsTest : public RendererFixture {
 protected:
  // A 2 m square facing the camera: slot 0 its upper-left triangle, slot 1 the lower-right one.
  Mesh& TwoSlotQuad() {
    // Held by pointer, so the returned reference stays valid when _Meshes grows.
    _Meshes.push_back(std::make_unique<Mesh>());
    Mesh& quad = *_Meshes.back();
    quad.SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    const std::vector<std::int32_t> upperLeft = {0, 1, 2};
    const std::vector<std::int32_t> lowerRight = {0, 2, 3};
    // The order of the AddSubMesh calls sets the slot numbers, which AddQuad's Materials list must
    // follow.
    quad.AddSubMesh(upperLeft);
    quad.AddSubMesh(lowerRight);
    quad.RecalculateNormals();
    return quad;
  }

  MeshRenderer& AddQuad(Mesh& mesh, const glm::vec3& position, Material& slot0, Material& slot1) {
    SceneObject& o = _Runtime->GetScene().CreateObject("Quad");
    o.GetTransform().SetPosition(position);
    o.AddComponent<MeshFilter>()->SharedMesh = &mesh;
    auto* renderer = o.AddComponent<MeshRenderer>();
    renderer->Materials = {&slot0, &slot1};
    renderer->CastShadows = false;
    return *renderer;
  }

  // Sample points lie well inside their triangle, away from the shared diagonal: for a centre at x
  // -1.5 the upper-left one is at (-2.1, 0.6).
  static glm::vec3 UpperLeft(const glm::vec3& centre) { return centre + glm::vec3(-0.6f, 0.6f, 0); }
  static glm::vec3 LowerRight(const glm::vec3& centre) { return centre + glm::vec3(0.6f, -0.6f, 0); }
};

TEST_F(RendererSlotsTest, EachSlotShowsItsMaterialAndAnInstanceOrHiddenSlotChangesOnlyItsRenderer) {
  AddCamera({0, 0, 0}, {0, 0, 0});
  Material& red = AddMaterial({1, 0, 0, 1});
  Material& blue = AddMaterial({0, 0, 1, 1});
  Mesh& quad = TwoSlotQuad();
  // The quads reach 1 m either side of their centres, so they cover x -2.5 to -0.5 and 0.5 to 2.5
  // without overlapping.
  const glm::vec3 left{-1.5f, 0, 8}, right{1.5f, 0, 8};
  MeshRenderer& car = AddQuad(quad, left, red, blue);
  MeshRenderer& other = AddQuad(quad, right, red, blue);
  Image image = Render();
  ASSERT_GT(image.Width, 0);
  for (const glm::vec3& centre : {left, right}) {
    EXPECT_TRUE(Reddish(ColourAt(image, UpperLeft(centre))));
    EXPECT_TRUE(Blueish(ColourAt(image, LowerRight(centre))));
  }
  EXPECT_EQ(_Renderer.LastStats().MeshDraws, 4);

  // The instance belongs to car alone: other must keep its blue slot, and the shared material is
  // checked unchanged below.
  car.MaterialInstance(1)->Color = {0, 1, 0, 1};
  // Removes one of the four draws (two renderers, two slots each), hence 3 below.
  other.SetSlotVisible(0, false);
  image = Render();
  EXPECT_TRUE(Reddish(ColourAt(image, UpperLeft(left))));
  EXPECT_TRUE(Greenish(ColourAt(image, LowerRight(left))));
  EXPECT_FALSE(Reddish(ColourAt(image, UpperLeft(right))));  // hidden: the sky shows
  EXPECT_TRUE(Blueish(ColourAt(image, LowerRight(right))));
  EXPECT_EQ(blue.Color, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(_Renderer.LastStats().MeshDraws, 3);
}

TEST_F(RendererSlotsTest, AMeshSharedByRenderersIsSentOncePerChangeAndABadSlotReportsOnce) {
  AddCamera({0, 0, 0}, {0, 0, 0});
  Material& red = AddMaterial({1, 0, 0, 1});
  Material& blue = AddMaterial({0, 0, 1, 1});
  Mesh& quad = TwoSlotQuad();
  for (float x : {-3.0f, 0.0f, 3.0f}) AddQuad(quad, {x, 0, 8}, red, blue);
  Render();
  EXPECT_EQ(_Renderer.LastStats().MeshUploads, 1);
  Render();
  // Nothing changed since the last frame, so the mesh must not be sent again.
  EXPECT_EQ(_Renderer.LastStats().MeshUploads, 0);
  quad.SetVertices(quad.Vertices);
  quad.SetVertices(quad.Vertices);  // two edits in one frame
  Render();
  EXPECT_EQ(_Renderer.LastStats().MeshUploads, 1);

  LogCapture log;
  // Slot 1 has a single triangle, so a count of 9 runs past the mesh's indices. SubMeshes is
  // written directly here, and MarkChanged announces the edit.
  quad.SubMeshes[1].TriangleCount = 9;
  quad.MarkChanged();
  Render();
  const Image second = Render();
  // Three renderers draw the bad mesh over two frames, yet one error is expected; slot 0 still
  // draws and slot 1 is left out.
  EXPECT_EQ(log.ErrorCountContaining("sub-meshes"), 1u);
  EXPECT_TRUE(Reddish(ColourAt(second, UpperLeft({0, 0, 8}))));
  EXPECT_FALSE(Blueish(ColourAt(second, LowerRight({0, 0, 8}))));
}

}  // namespace
