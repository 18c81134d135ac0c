/*
 * Draws a scene built in code and reads it back, so that a test can ask for the colour at a point
 * in the world. SetUp opens the window before the renderer, which needs its GL context, and then
 * makes the runtime. A test adds a camera, materials and objects, calls Render for an image and
 * passes it to ColourAt with world points. Those points are projected through the camera added
 * last, so one must exist first.
 */
#pragma once
// A window, a renderer and a runtime on a scratch content folder, for the tests of the
// renderer's draw paths; frames are read back through a PNG as players' screenshots are.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshGenerators.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "EngineBackends/GlWindow.h"
#include "EngineBackends/SceneRenderer.h"
#include "EngineBackends/Screenshot.h"
#include "Png.h"
#include "Requires.h"
#include "TestFolder.h"

namespace TorvanWindowedTest {

// The gap between 90 and 150 keeps mixtures out: an even blend of red and blue, about 127 each,
// passes none of the three tests.
inline bool Reddish(const glm::vec3& c) { return c.r > 150 && c.g < 90 && c.b < 90; }
inline bool Greenish(const glm::vec3& c) { return c.g > 150 && c.r < 90 && c.b < 90; }
inline bool Blueish(const glm::vec3& c) { return c.b > 150 && c.r < 90 && c.g < 90; }
// The weights add up to 1, so the result keeps the channels' 0 to 255 range.
inline float Luminance(const glm::vec3& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class RendererFixture : public testing::Test {
 protected:
  void SetUp() override {
    TORVAN_REQUIRE(EngineBackends::HasDisplay(), "no display to open a window on");
    std::string why;
    const bool opened = _Window.Open("renderer test", {320, 240, false, 1}, why);
    TORVAN_REQUIRE(opened, why);
    // A failure here returns before _Runtime is made, so a derived SetUp has to check for it.
    ASSERT_TRUE(_Renderer.Initialise());
    _Folder = TorvanWindowedTest::FreshTestFolder();
    Engine::RuntimeSettings settings;
    settings.ContentRoot = _Folder;
    settings.PreferencesFile = _Folder / "preferences.json";
    _Runtime = std::make_unique<Engine::Runtime>(settings);
  }
  void TearDown() override {
    // Destroys the scene while the meshes and materials it points to still exist. Left to member
    // order they would go first, being declared after _Runtime.
    _Runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(_Folder, ec);
  }

  Engine::Camera& AddCamera(const glm::vec3& position, const glm::vec3& euler) {
    Engine::SceneObject& o = _Runtime->GetScene().CreateObject("Camera");
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles(euler);
    _Camera = o.AddComponent<Engine::Camera>();
    return *_Camera;
  }

  Engine::Material& AddMaterial(const glm::vec4& color) {
    _Materials.push_back(std::make_unique<Engine::Material>());
    _Materials.back()->Color = color;
    return *_Materials.back();
  }

  Engine::MeshRenderer& AddBox(const glm::vec3& position, const glm::vec3& size, Engine::Material& material) {
    _Meshes.push_back(std::make_unique<Engine::Mesh>());
    Engine::MakeBox(*_Meshes.back(), size, 1);
    Engine::SceneObject& o = _Runtime->GetScene().CreateObject("Box");
    o.GetTransform().SetPosition(position);
    o.AddComponent<Engine::MeshFilter>()->SharedMesh = _Meshes.back().get();
    auto* renderer = o.AddComponent<Engine::MeshRenderer>();
    renderer->Materials.emplace_back(&material);
    return *renderer;
  }

  // One frame of the runtime, drawn and read back through a PNG as players' screenshots are.
  Image Render() {
    _Runtime->Frame(1.0f / 60);
    const glm::ivec2 size = _Window.DrawableSize();
    _Renderer.Draw(_Runtime->Render(), size);
    const std::filesystem::path file = _Folder / "frame.png";
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(EngineBackends::WriteScreenshot(file, size));
    return Image::Load(file);
  }

  // Projects to clip space, divides by w to get -1 to 1, then scales to pixels, with y negated
  // because image rows count from the top. A point on the camera's axis lands at (160, 120) in a
  // 320 by 240 frame. The point must be in front of the camera.
  glm::ivec2 PixelOf(const glm::vec3& world) const {
    const glm::vec4 clip = _Camera->ProjectionMatrix() * _Camera->ViewMatrix() * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::ivec2 size = _Window.DrawableSize();
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * size.x), static_cast<int>((0.5f - ndc.y * 0.5f) * size.y)};
  }

  glm::vec3 ColourAt(const Image& image, const glm::vec3& world) const {
    const glm::ivec2 p = PixelOf(world);
    // At clamps, so a point off the screen gives the colour of an edge pixel.
    return image.At(p.x, p.y);
  }

  EngineBackends::GlWindow _Window;  // outlives the renderer's GL objects
  EngineBackends::SceneRenderer _Renderer;
  std::filesystem::path _Folder;
  std::unique_ptr<Engine::Runtime> _Runtime;
  Engine::Camera* _Camera = nullptr;
  // Each material and mesh has its own allocation, so references handed out stay valid as the
  // lists grow.
  std::vector<std::unique_ptr<Engine::Material>> _Materials;
  std::vector<std::unique_ptr<Engine::Mesh>> _Meshes;
};

}  // namespace TorvanWindowedTest
