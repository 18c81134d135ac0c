// The renderer's draw paths on a real GL context (Mesa under Xvfb in CI), checked by pixels.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshGenerators.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "EngineBackends/GlWindow.h"
#include "EngineBackends/SceneRenderer.h"
#include "EngineBackends/Screenshot.h"
#include "Png.h"
#include "Requires.h"

using namespace Engine;
using TorvanWindowedTest::Image;
namespace fs = std::filesystem;

namespace {

bool Reddish(const glm::vec3& c) { return c.r > 150 && c.g < 90 && c.b < 90; }
bool Greenish(const glm::vec3& c) { return c.g > 150 && c.r < 90 && c.b < 90; }
bool Blueish(const glm::vec3& c) { return c.b > 150 && c.r < 90 && c.g < 90; }
float Luminance(const glm::vec3& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class RendererTest : public testing::Test {
 protected:
  void SetUp() override {
    TORVAN_REQUIRE(EngineBackends::HasDisplay(), "no display to open a window on");
    std::string why;
    const bool opened = _Window.Open("renderer test", {320, 240, false, 1}, why);
    TORVAN_REQUIRE(opened, why);
    ASSERT_TRUE(_Renderer.Initialise());
    _Folder = fs::temp_directory_path() / "torvan-windowed" / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(_Folder);
    fs::create_directories(_Folder);
    RuntimeSettings settings;
    settings.ContentRoot = _Folder;
    settings.PreferencesFile = _Folder / "preferences.json";
    _Runtime = std::make_unique<Runtime>(settings);
  }
  void TearDown() override {
    _Runtime.reset();
    std::error_code ec;
    fs::remove_all(_Folder, ec);
  }

  Camera& AddCamera(const glm::vec3& position, const glm::vec3& euler) {
    SceneObject& o = _Runtime->GetScene().CreateObject("Camera");
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles(euler);
    _Camera = o.AddComponent<Camera>();
    return *_Camera;
  }

  Material& AddMaterial(const glm::vec4& color) {
    _Materials.push_back(std::make_unique<Material>());
    _Materials.back()->Color = color;
    return *_Materials.back();
  }

  MeshRenderer& AddBox(const glm::vec3& position, const glm::vec3& size, Material& material) {
    _Meshes.push_back(std::make_unique<Mesh>());
    MakeBox(*_Meshes.back(), size, 1);
    SceneObject& o = _Runtime->GetScene().CreateObject("Box");
    o.GetTransform().SetPosition(position);
    o.AddComponent<MeshFilter>()->SharedMesh = _Meshes.back().get();
    auto* renderer = o.AddComponent<MeshRenderer>();
    renderer->Materials.emplace_back(&material);
    return *renderer;
  }

  // One frame of the runtime, drawn and read back through a PNG as players' screenshots are.
  Image Render() {
    _Runtime->Frame(1.0f / 60);
    const glm::ivec2 size = _Window.DrawableSize();
    _Renderer.Draw(_Runtime->Render(), size);
    const fs::path file = _Folder / "frame.png";
    EXPECT_TRUE(EngineBackends::WriteScreenshot(file, size));
    return Image::Load(file);
  }

  glm::ivec2 PixelOf(const glm::vec3& world) const {
    const glm::vec4 clip = _Camera->ProjectionMatrix() * _Camera->ViewMatrix() * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::ivec2 size = _Window.DrawableSize();
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * size.x), static_cast<int>((0.5f - ndc.y * 0.5f) * size.y)};
  }

  glm::vec3 ColourAt(const Image& image, const glm::vec3& world) const {
    const glm::ivec2 p = PixelOf(world);
    return image.At(p.x, p.y);
  }

  EngineBackends::GlWindow _Window;  // outlives the renderer's GL objects
  EngineBackends::SceneRenderer _Renderer;
  fs::path _Folder;
  std::unique_ptr<Runtime> _Runtime;
  Camera* _Camera = nullptr;
  std::vector<std::unique_ptr<Material>> _Materials;
  std::vector<std::unique_ptr<Mesh>> _Meshes;
};

TEST_F(RendererTest, MeshesShowTheirColourAndEmissionOverrideAndFollowEdits) {
  AddCamera({0, 0, 0}, {0, 0, 0});
  AddBox({-3, 0, 8}, {1, 1, 1}, AddMaterial({1, 0, 0, 1}));
  MeshRenderer& lamp = AddBox({0, 0, 8}, {1, 1, 1}, AddMaterial({0, 0, 0, 1}));
  lamp.SetEmissionOverride({0, 0, 1, 1});
  Image image = Render();
  ASSERT_GT(image.Width, 0);
  EXPECT_TRUE(Reddish(ColourAt(image, {-3, 0, 7.5f})));
  EXPECT_TRUE(Blueish(ColourAt(image, {0, 0, 7.5f})));
  EXPECT_FALSE(Blueish(ColourAt(image, {1.2f, 0, 6.5f})));  // sky beside the small box

  // A dent-like edit: the new vertices bump the mesh's version and must reach the screen.
  MakeBox(*lamp.DrawnMesh(), {3, 3, 3}, 1);
  image = Render();
  EXPECT_TRUE(Blueish(ColourAt(image, {1.2f, 0, 6.5f})));
}

TEST_F(RendererTest, TheSunCastsAShadowOnTheGround) {
  AddCamera({0, 8, -8}, {45, 0, 0});
  SceneObject& sun = _Runtime->GetScene().CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({90, 0, 0});  // straight down
  sun.AddComponent<Light>()->Type = LightType::Directional;
  AddBox({0, -0.5f, 0}, {40, 1, 40}, AddMaterial({0.6f, 0.6f, 0.6f, 1}));
  AddBox({0, 3, 0}, {2, 0.5f, 2}, AddMaterial({0.6f, 0.6f, 0.6f, 1}));
  const Image image = Render();
  ASSERT_GT(image.Width, 0);
  const float shaded = Luminance(ColourAt(image, {0, 0, 0}));
  const float open = Luminance(ColourAt(image, {4, 0, 0}));
  EXPECT_LT(shaded, open * 0.7f) << "shaded " << shaded << ", open " << open;
}

TEST_F(RendererTest, PointAndSpotLightsLightWhatIsInTheirReach) {
  struct Case {
    LightType Type;
    glm::vec3 Position;
    glm::vec3 Lit;   // ground point that must be lit
    glm::vec3 Dark;  // in range but outside the light's reach or cone
  };
  const Case cases[] = {
      {LightType::Point, {0, 1, 8}, {0, 0, 8}, {7, 0, 8}},
      {LightType::Spot, {0, 3, 8}, {0, 0, 8}, {2.5f, 0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    _Runtime->GetScene().DestroyNonPersistent();
    AddCamera({0, 4, 0}, {25, 0, 0});
    SceneObject& sun = _Runtime->GetScene().CreateObject("Sun");
    auto* sunLight = sun.AddComponent<Light>();
    sunLight->Type = LightType::Directional;
    sunLight->Intensity = 0;  // night: only the lamp lights the ground
    SceneObject& lamp = _Runtime->GetScene().CreateObject("Lamp");
    lamp.GetTransform().SetPosition(c.Position);
    lamp.GetTransform().SetEulerAngles({90, 0, 0});  // a spot shines down
    auto* light = lamp.AddComponent<Light>();
    light->Type = c.Type;
    light->Range = 6;
    light->SpotAngle = 60;
    light->Intensity = 3;
    AddBox({0, -0.5f, 8}, {30, 1, 30}, AddMaterial({0.5f, 0.5f, 0.5f, 1}));
    const Image image = Render();
    ASSERT_GT(image.Width, 0);
    EXPECT_GT(Luminance(ColourAt(image, c.Lit)), Luminance(ColourAt(image, c.Dark)) + 40);
  }
}

TEST_F(RendererTest, GlassBlendsOverWhatIsBehindIt) {
  AddCamera({0, 0, 0}, {0, 0, 0});
  MeshRenderer& back = AddBox({0, 0, 10}, {2, 2, 1}, AddMaterial({0, 0, 0, 1}));
  back.SetEmissionOverride({0, 0, 1, 1});
  Material& glass = AddMaterial({1, 0, 0, 0.5f});
  glass.Blend = BlendMode::Alpha;
  glass.Smoothness = 0;
  AddBox({0, 0, 6}, {0.5f, 0.5f, 0.1f}, glass);
  const Image image = Render();
  ASSERT_GT(image.Width, 0);
  const glm::vec3 through = ColourAt(image, {0, 0, 5.9f});
  EXPECT_GT(through.b, 80) << "the blue box shows through";
  EXPECT_GT(through.r, 80) << "the red glass tints it";
}

TEST_F(RendererTest, ParticlesTrailsAndTextDrawWhereTheyWereSubmitted) {
  // Text takes its glyphs from ImGui's font atlas, which the OpenGL3 backend uploads.
  ImGui::CreateContext();
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
  ImGui_ImplOpenGL3_NewFrame();
  AddCamera({0, 0, 0}, {0, 0, 0});
  RenderWorld& world = _Runtime->Render();
  world.SubmitBillboard({0, 2, 10}, 2, {1, 0, 0, 1});
  const std::vector<glm::vec3> points{{-3, -2, 10}, {0, -2, 10}, {3, -2, 10}};
  const std::vector<float> widths(3, 0.8f);
  const std::vector<glm::vec4> colors(3, glm::vec4(0, 1, 0, 1));
  world.SubmitRibbon(points, widths, colors);
  world.SubmitText3D({0, 0, 10}, glm::quat(1, 0, 0, 0), "HHHH", 1.5f, {1, 1, 0, 1});
  const Image image = Render();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
  ASSERT_GT(image.Width, 0);
  EXPECT_TRUE(Reddish(ColourAt(image, {0, 2, 10})));  // top half: the read-back is not upside down
  EXPECT_TRUE(Greenish(ColourAt(image, {-1.5f, -2, 10})));
  const glm::ivec2 from = PixelOf({-2, 0.75f, 10});
  const glm::ivec2 to = PixelOf({2, -0.75f, 10});
  int yellow = 0;
  for (int y = from.y; y <= to.y; ++y) {
    for (int x = from.x; x <= to.x; ++x) {
      const glm::vec3 c = image.At(x, y);
      if (c.r > 200 && c.g > 200 && c.b < 100) ++yellow;
    }
  }
  EXPECT_GT(yellow, 30);
}

}  // namespace
