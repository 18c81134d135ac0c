// The renderer's draw paths on a real GL context (Mesa under Xvfb in CI), checked by pixels.

#include <vector>

#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "Engine/Render/Light.h"
#include "Engine/Render/RenderWorld.h"
#include "RendererFixture.h"

using namespace Engine;
using namespace TorvanWindowedTest;

namespace {

using RendererTest = RendererFixture;

TEST_F(RendererTest, MeshesShowTheirColourAndEmissionOverrideAndFollowEdits) {
  AddCamera({0, 0, 0}, {0, 0, 0});
  AddBox({-3, 0, 8}, {1, 1, 1}, AddMaterial({1, 0, 0, 1}));
  MeshRenderer& lamp = AddBox({0, 0, 8}, {1, 1, 1}, AddMaterial({0, 0, 0, 1}));
  // The material is black, so the blue can come only from the override.
  lamp.SetEmissionOverride({0, 0, 1, 1});
  Image image = Render();
  ASSERT_GT(image.Width, 0);
  // The boxes are 1 m deep, so one centred at z 8 has its front face at z 7.5.
  EXPECT_TRUE(Reddish(ColourAt(image, {-3, 0, 7.5f})));
  EXPECT_TRUE(Blueish(ColourAt(image, {0, 0, 7.5f})));
  EXPECT_FALSE(Blueish(ColourAt(image, {1.2f, 0, 6.5f})));  // sky beside the small box

  // A dent-like edit: the new vertices bump the mesh's version and must reach the screen.
  MakeBox(*lamp.DrawnMesh(), {3, 3, 3}, 1);
  image = Render();
  // The box now spans x -1.5 to 1.5 with its face at z 6.5, so it covers the point that was sky
  // before.
  EXPECT_TRUE(Blueish(ColourAt(image, {1.2f, 0, 6.5f})));
}

TEST_F(RendererTest, TheSunCastsAShadowOnTheGround) {
  AddCamera({0, 8, -8}, {45, 0, 0});
  SceneObject& sun = _Runtime->GetScene().CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({90, 0, 0});  // straight down
  sun.AddComponent<Light>()->Type = LightType::Directional;
  AddBox({0, -0.5f, 0}, {40, 1, 40}, AddMaterial({0.6f, 0.6f, 0.6f, 1}));
  // Under a vertical sun this plate shades x and z from -1 to 1, which leaves the point at x 4 in
  // the open. The camera's line of sight to the origin passes the plate's height near z -3, so the
  // plate does not hide the shaded point.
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
  // The point light's dark spot is 7 m aside, beyond its range of 6. The spot's 60 degree cone
  // opens 30 degrees each way, so from 3 m up it reaches 3 * tan 30, about 1.7 m. Its dark point
  // at 2.5 m is outside the cone although only about 3.9 m from the lamp.
  const Case cases[] = {
      {LightType::Point, {0, 1, 8}, {0, 0, 8}, {7, 0, 8}},
      {LightType::Spot, {0, 3, 8}, {0, 0, 8}, {2.5f, 0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    // Removes the previous case's lamp, ground and camera, so that they cannot affect this one.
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
  // At alpha 0.5 about half of the blue, near 127, should come through, and 80 leaves a margin. An
  // opaque pane would hide the blue, and one that was not drawn would add no red.
  EXPECT_GT(through.b, 80) << "the blue box shows through";
  EXPECT_GT(through.r, 80) << "the red glass tints it";
}

TEST_F(RendererTest, ParticlesTrailsAndTextDrawWhereTheyWereSubmitted) {
  // Text takes its glyphs from ImGui's font atlas, which the OpenGL3 backend uploads.
  ImGui::CreateContext();
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
  ImGui_ImplOpenGL3_NewFrame();
  AddCamera({0, 0, 0}, {0, 0, 0});
  // The submissions below go straight into the render world with no scene objects behind them.
  // They are made before Render, so its Frame call must leave them in place.
  RenderWorld& world = _Runtime->Render();
  world.SubmitBillboard({0, 2, 10}, 2, {1, 0, 0, 1});
  const std::vector<glm::vec3> points{{-3, -2, 10}, {0, -2, 10}, {3, -2, 10}};
  const std::vector<float> widths(3, 0.8f);
  const std::vector<glm::vec4> colors(3, glm::vec4(0, 1, 0, 1));
  world.SubmitRibbon(points, widths, colors);
  world.SubmitText3D({0, 0, 10}, glm::quat(1, 0, 0, 0), "HHHH", 1.5f, {1, 1, 0, 1});
  const Image image = Render();
  // Shut down before the assertion below, which leaves the test on failure and would skip the
  // clean-up of ImGui's global context.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
  ASSERT_GT(image.Width, 0);
  EXPECT_TRUE(Reddish(ColourAt(image, {0, 2, 10})));  // top half: the read-back is not upside down
  // Halfway between the first two points, so this checks the strip joining them and not just its
  // ends.
  EXPECT_TRUE(Greenish(ColourAt(image, {-1.5f, -2, 10})));
  // World y 0.75 is higher up and so a smaller pixel row, which makes this the top-left corner of
  // the area searched.
  const glm::ivec2 from = PixelOf({-2, 0.75f, 10});
  const glm::ivec2 to = PixelOf({2, -0.75f, 10});
  int yellow = 0;
  for (int y = from.y; y <= to.y; ++y) {
    for (int x = from.x; x <= to.x; ++x) {
      const glm::vec3 c = image.At(x, y);
      // Glyph strokes are thin and have gaps between them, so clearly yellow pixels are counted
      // over an area instead of sampling one point.
      if (c.r > 200 && c.g > 200 && c.b < 100) ++yellow;
    }
  }
  EXPECT_GT(yellow, 30);
}

}  // namespace

namespace {

TEST_F(RendererTest, TheNightPresetDarkensTheSkyAndTheSunlitGround) {
  float ground[2] = {};
  float sky[2] = {};
  for (const LightPreset preset : {LightPreset::Custom, LightPreset::Night}) {
    // The preset serves as the array index, so Custom must be 0 and Night 1. Index 0 is then the
    // day value in the comparisons below.
    const int i = static_cast<int>(preset);
    _Runtime->GetScene().DestroyNonPersistent();
    AddCamera({0, 4, 0}, {10, 0, 0});
    SceneObject& sun = _Runtime->GetScene().CreateObject("Sun");
    sun.SetActive(false);  // enabled once set, as when read from a file
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    auto* light = sun.AddComponent<Light>();
    light->Type = LightType::Directional;
    light->Preset = preset;
    sun.SetActive(true);
    AddBox({0, -0.5f, 8}, {60, 1, 60}, AddMaterial({0.5f, 0.5f, 0.5f, 1}));
    const Image image = Render();
    ASSERT_GT(image.Width, 0);
    ground[i] = Luminance(ColourAt(image, {0, 0, 8}));
    // Read by pixel near the top edge, since the sky has no point in the world to project.
    sky[i] = Luminance(image.At(image.Width / 2, 2));
  }
  // The day value must be more than three times the night one: 30 by night needs over 90 by day.
  EXPECT_LT(ground[1] * 3, ground[0]) << ground[0] << " by day, " << ground[1] << " by night";
  EXPECT_LT(sky[1] * 3, sky[0]) << sky[0] << " by day, " << sky[1] << " by night";
}

}  // namespace

namespace {

TEST_F(RendererTest, TheNearestSpotLightCastsShadowsFromWhatItShinesOn) {
  // The second pass is the control: the same plate with CastShadows off shows that the darkening
  // comes from its shadow.
  for (const bool casts : {true, false}) {
    SCOPED_TRACE(casts ? "a casting plate" : "a plate that casts nothing");
    _Runtime->GetScene().DestroyNonPersistent();
    AddCamera({0, 4, 0}, {25, 0, 0});
    SceneObject& sun = _Runtime->GetScene().CreateObject("Sun");
    auto* sunLight = sun.AddComponent<Light>();
    sunLight->Type = LightType::Directional;
    sunLight->Intensity = 0;  // only the lamp lights the ground
    SceneObject& lamp = _Runtime->GetScene().CreateObject("Lamp");
    lamp.GetTransform().SetPosition({0, 4, 8});
    lamp.GetTransform().SetEulerAngles({90, 0, 0});
    auto* light = lamp.AddComponent<Light>();
    light->Type = LightType::Spot;
    light->Range = 8;
    light->SpotAngle = 60;
    light->Intensity = 3;
    // The plate's top is 2.45 m below the lamp, which is 4 m up, so its 0.4 m half width casts a
    // shadow reaching 0.4 * 4 / 2.45, about 0.65 m. The cone reaches 4 * tan 30, about 2.3 m, so
    // the point at x 1.2 is lit and outside the shadow.
    AddBox({0, 1.5f, 8}, {0.8f, 0.1f, 0.8f}, AddMaterial({0.5f, 0.5f, 0.5f, 1})).CastShadows = casts;
    AddBox({0, -0.5f, 8}, {30, 1, 30}, AddMaterial({0.5f, 0.5f, 0.5f, 1}));
    const Image image = Render();
    ASSERT_GT(image.Width, 0);
    const float under = Luminance(ColourAt(image, {0, 0, 8}));
    const float beside = Luminance(ColourAt(image, {1.2f, 0, 8}));
    if (casts) {
      EXPECT_LT(under + 30, beside);
    } else {
      // The point straight below is nearer the lamp and in the middle of the cone, so without a
      // shadow it is at least as bright.
      EXPECT_GE(under, beside);
    }
  }
}

}  // namespace
