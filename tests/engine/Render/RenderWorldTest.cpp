/*
 * Cameras, renderers and lights are placed in a scene, a frame is run, and the tests read what
 * RenderWorld has registered and which renderers it found visible. IsVisible() is the outcome of
 * the last presentation, so a change to the scene shows in it after another RunFrames().
 * WorldBounds() and the emission override are read directly from the renderer, without a frame in
 * between. The last test leaves the fixture aside and loads the shipped meshes and materials
 * through a runtime of its own.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshGenerators.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class RenderWorldTest : public TorvanTest::SceneTest {
 protected:
  // The files are written before a test body runs, so AddBox() can load both by name. The box is 1
  // m wide, which gives the half size of 0.5 that the placement and bounds cases count on.
  RenderWorldTest() {
    WriteContent("meshes/box", R"({"type": "BoxMesh", "Size": [1, 1, 1]})");
    WriteContent("materials/red", R"({"type": "Material", "Color": "#FF0000"})");
  }

  // The object name "Camera" is part of the error line expected in
  // BadCameraSettingsAreOneLineAndStillGiveAView, so renaming it here breaks that test.
  Camera& AddCamera(const glm::vec3& position = glm::vec3(0), float yawDegrees = 0) {
    SceneObject& o = GetScene().CreateObject("Camera");
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles({0, yawDegrees, 0});
    return *o.AddComponent<Camera>();
  }

  // Boxes made by this helper share one mesh and one material, because both are loaded by the same
  // names. The emission test needs that sharing.
  MeshRenderer& AddBox(const glm::vec3& position) {
    SceneObject& o = GetScene().CreateObject("Box");
    o.GetTransform().SetPosition(position);
    o.AddComponent<MeshFilter>()->SharedMesh = RuntimeRef().Assets().Load<Mesh>("meshes/box");
    auto* renderer = o.AddComponent<MeshRenderer>();
    renderer->Materials.emplace_back(RuntimeRef().Assets().Load<Material>("materials/red"));
    return *renderer;
  }
};

TEST_F(RenderWorldTest, ASceneFromDataShowsWhatIsInFrontOfItsCamera) {
  WriteContent("scenes", R"({"scenes": ["street"]})");
  WriteContent("street", R"({"type": "Scene", "objects": [
      {"name": "Eye", "position": [0, 1, 0], "components": [{"type": "Camera", "FieldOfView": 50}]},
      {"name": "Car", "position": [0, 0, 12], "components": [
        {"type": "MeshFilter", "SharedMesh": "meshes/box"},
        {"type": "MeshRenderer", "Materials": ["materials/red"], "CastShadows": false}]},
      {"name": "Lamp", "components": [{"type": "Light", "Type": "Spot", "SpotAngle": 40}]}]})");
  // The scene and the scene list are written first, so the restarted runtime finds them in place.
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("street"));
  auto* renderer = GetScene().Find("Car")->GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_FALSE(renderer->IsVisible());  // nothing presented yet
  RunFrames(1);
  EXPECT_TRUE(renderer->IsVisible());
  ASSERT_EQ(renderer->Materials.size(), 1u);
  ASSERT_TRUE(renderer->Materials[0]);
  EXPECT_EQ(renderer->Materials[0]->Color, glm::vec4(1, 0, 0, 1));
  EXPECT_FALSE(renderer->CastShadows);
  EXPECT_EQ(RuntimeRef().Render().Renderers().size(), 1u);
  EXPECT_EQ(RuntimeRef().Render().Cameras().size(), 1u);
  ASSERT_EQ(RuntimeRef().Render().Lights().size(), 1u);
  EXPECT_EQ(RuntimeRef().Render().Lights()[0]->Type, LightType::Spot);
  // GoogleTest evaluates the streamed message just when the check fails, so Errors()[0] is not
  // reached while the list is empty.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
}

struct PlacementCase {
  const char* Name;
  glm::vec3 Box;
  float CameraYaw;  // degrees about up; +90 looks along +x
  bool Visible;
};

TEST_F(RenderWorldTest, VisibleOnlyInsideTheCameraFrustum) {
  // The box reaches 0.5 m to either side of its position. At z = 1002 it starts at 1001.5, wholly
  // past the far plane; at 1000.2 it spans 999.7 to 1000.7 and so still counts as seen. At x = 40,
  // z = 10 its centre lies about 76 degrees off the viewing axis.
  const PlacementCase cases[] = {
      {"in front", {0, 0, 10}, 0, true},
      {"behind", {0, 0, -10}, 0, false},
      {"beyond the far plane", {0, 0, 1002}, 0, false},
      {"straddling the far plane", {0, 0, 1000.2f}, 0, true},
      {"far off to the side", {40, 0, 10}, 0, false},
      {"on the right, camera turned right", {10, 0, 0}, 90, true},
      {"in front, camera turned right", {0, 0, 10}, 90, false},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without a fresh scene, the cameras of earlier cases would remain and could see the box of
    // this one.
    Restart();
    AddCamera(glm::vec3(0), c.CameraYaw);
    MeshRenderer& box = AddBox(c.Box);
    RunFrames(1);
    EXPECT_EQ(box.IsVisible(), c.Visible);
  }
}

// One way of taking a camera or a renderer out of play, applied once the box has been seen.
struct SwitchCase {
  const char* Name;
  std::function<void(Camera&, MeshRenderer&)> Change;
};

TEST_F(RenderWorldTest, OnlyEnabledCamerasSeeAndOnlyEnabledRenderersAreSeen) {
  const SwitchCase cases[] = {
      {"camera disabled", [](Camera& c, MeshRenderer&) { c.SetEnabled(false); }},
      {"camera object inactive", [](Camera& c, MeshRenderer&) { c.GetSceneObject().SetActive(false); }},
      {"camera destroyed", [](Camera& c, MeshRenderer&) { c.GetScene().Destroy(c.GetSceneObject()); }},
      {"mesh filter destroyed", [](Camera&, MeshRenderer& r) { r.GetScene().Destroy(*r.GetComponent<MeshFilter>()); }},
      {"renderer disabled", [](Camera&, MeshRenderer& r) { r.SetEnabled(false); }},
      {"renderer object inactive", [](Camera&, MeshRenderer& r) { r.GetSceneObject().SetActive(false); }},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    Camera& camera = AddCamera();
    MeshRenderer& box = AddBox({0, 0, 10});
    RunFrames(1);
    // The box must be visible first; otherwise the check after the change would also pass for a
    // box that had been hidden all along.
    ASSERT_TRUE(box.IsVisible());
    c.Change(camera, box);
    RunFrames(2);  // a destruction lands at the end of the first
    EXPECT_FALSE(box.IsVisible());
  }
  // The registries follow: the last case left one camera and no renderer.
  EXPECT_EQ(RuntimeRef().Render().Cameras().size(), 1u);
  EXPECT_TRUE(RuntimeRef().Render().Renderers().empty());
}

TEST_F(RenderWorldTest, NoCameraNoVisibility) {
  MeshRenderer& box = AddBox({0, 0, 10});
  RunFrames(1);
  EXPECT_FALSE(box.IsVisible());
  // A camera added later sees it from the next presentation on.
  AddCamera();
  RunFrames(1);
  EXPECT_TRUE(box.IsVisible());
}

TEST_F(RenderWorldTest, WorldBoundsFollowTheTransformAndTheEditedMesh) {
  MeshRenderer& box = AddBox({3, 0, 0});
  Transform& t = box.GetTransform();
  t.SetEulerAngles({0, 45, 0});
  Bounds bounds = box.WorldBounds();
  // Turned 45 degrees about y, the square footprint reaches sqrt(0.5), about 0.707, along x and z,
  // while the height keeps its half size of 0.5.
  const float half = std::sqrt(0.5f);  // half the diagonal of a 1 m square
  EXPECT_NEAR(bounds.Center.x, 3, 1e-5f);
  EXPECT_NEAR(bounds.Extents.x, half, 1e-5f);
  EXPECT_NEAR(bounds.Extents.y, 0.5f, 1e-5f);
  EXPECT_NEAR(bounds.Extents.z, half, 1e-5f);

  // The turn is undone before scaling, so the doubled width alone gives an x extent of 2 * 0.5 =
  // 1.
  t.SetEulerAngles({0, 0, 0});
  t.SetLocalScale({2, 1, 1});
  Mesh* own = box.GetComponent<MeshFilter>()->GetMesh();  // a dent pushes one corner out
  // Vertex 0 moves to x = 0, y = 2. The remaining corners still hold the x extent at 1, while the
  // top rises to 2. MarkChanged() follows the direct write, before the bounds are read again.
  own->Vertices[0] = glm::vec3(0, 2, 0);
  own->MarkChanged();
  bounds = box.WorldBounds();
  EXPECT_NEAR(bounds.Extents.x, 1, 1e-5f);
  EXPECT_NEAR(bounds.Max().y, 2, 1e-5f);
}

TEST_F(RenderWorldTest, EmissionOverrideLeavesTheSharedMaterialAlone) {
  MeshRenderer& lamp = AddBox({0, 0, 5});
  MeshRenderer& other = AddBox({1, 0, 5});
  const Material* shared = lamp.Materials[0];
  // The test means something only if both boxes use the very same material object.
  ASSERT_EQ(shared, other.Materials[0].Get());
  const glm::vec4 before = shared->Emission;

  lamp.SetEmissionOverride({2, 1.5f, 0, 1});
  ASSERT_TRUE(lamp.EmissionOverride());
  EXPECT_EQ(*lamp.EmissionOverride(), glm::vec4(2, 1.5f, 0, 1));
  EXPECT_EQ(shared->Emission, before);
  EXPECT_FALSE(other.EmissionOverride());

  // A value that is not finite is refused with an error line, and the override set before it stays
  // in force.
  lamp.SetEmissionOverride({NAN, 0, 0, 1});
  EXPECT_EQ(_Log.ErrorCountContaining("emission override"), 1u);
  EXPECT_EQ(*lamp.EmissionOverride(), glm::vec4(2, 1.5f, 0, 1));
  lamp.ClearEmissionOverride();
  EXPECT_FALSE(lamp.EmissionOverride());
}

TEST_F(RenderWorldTest, BadCameraSettingsAreOneLineAndStillGiveAView) {
  Camera& camera = AddCamera();
  camera.FieldOfView = 0;
  camera.FarClipPlane = 0.1f;  // before the near plane
  // The box spans z = -0.15 to 0.85 and so surrounds the camera: even a view 1 degree wide has it
  // in front.
  MeshRenderer& box = AddBox({0, 0, 0.35f});
  // Three frames with the same bad settings must still give one line, and that line names both
  // faults.
  RunFrames(3);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("Camera on \"Camera\": FieldOfView 0 clamped to 1; FarClipPlane 0.1"), std::string::npos)
      << _Log.Errors()[0];
  EXPECT_TRUE(box.IsVisible());
  const glm::mat4 projection = camera.ProjectionMatrix();
  // glm matrices are indexed by column, then row: i = 6 reads column 1, row 2. A zero field of
  // view or an empty depth range would otherwise put infinities or NaN here.
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(projection[i / 4][i % 4]));
}

TEST(RenderContentTest, ShippedMeshesAndMaterialsLoadCleanly) {
  // The capture exists before the runtime, so errors logged while the runtime is being built count
  // as well.
  LogCapture log;
  RuntimeSettings settings;
  settings.ContentRoot = TorvanTest::ContentRoot();
  Runtime runtime(settings);
  for (const char* name : {"meshes/box", "meshes/wheel", "meshes/carbody"}) {
    const Mesh* mesh = runtime.Assets().Load<Mesh>(name);
    ASSERT_NE(mesh, nullptr) << name;
    EXPECT_FALSE(mesh->Vertices.empty()) << name;
  }
  EXPECT_NEAR(runtime.Assets().Load<Mesh>("meshes/wheel")->GetBounds().Size().y, 0.68f, 1e-4f);
  for (const char* name : {"materials/body_red", "materials/body_blue", "materials/tyre", "materials/glass",
                           "materials/ground_asphalt", "materials/ground_grass", "materials/smoke",
                           "materials/spark", "materials/skid_mark"}) {
    EXPECT_NE(runtime.Assets().Load<Material>(name), nullptr) << name;
  }
  EXPECT_EQ(runtime.Assets().Load<Material>("materials/glass")->Blend, BlendMode::Alpha);
  EXPECT_EQ(runtime.Assets().Load<Material>("materials/spark")->Blend, BlendMode::Additive);
  const Texture* tyreMark = runtime.Assets().Load<Material>("materials/skid_mark")->Texture;
  ASSERT_NE(tyreMark, nullptr);
  // A texture that cannot be loaded falls back to a single white pixel, so a width above 1 shows
  // that a real picture is there.
  EXPECT_GT(tyreMark->Width(), 1);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

}  // namespace
