// Which lights shade a frame and what the lit program is given for them; no window needed.

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/Light.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneLighting.h"
#include "TestFolder.h"

using namespace Engine;
using EngineBackends::LocalLights;

namespace {

class SceneLightingTest : public testing::Test {
 protected:
  // Both the content root and the preferences file lie inside the test's own folder, so that
  // folder has to exist before the settings are filled and the runtime is built.
  SceneLightingTest() {
    _Folder = TorvanWindowedTest::FreshTestFolder();
    RuntimeSettings settings;
    settings.ContentRoot = _Folder;
    settings.PreferencesFile = _Folder / "preferences.json";
    _Runtime = std::make_unique<Runtime>(settings);
  }
  // The runtime goes before the folder its settings point into. The error_code overload keeps a
  // failed removal from throwing out of the destructor, which would end the whole test run.
  ~SceneLightingTest() override {
    _Runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(_Folder, ec);
  }

  // The object stays inactive until type, range and preset are set, so activation sees the
  // finished light instead of a default one. Turning 90 degrees about x points the light's +z
  // straight down. Callers may still change fields through the returned reference.
  Light& AddLight(LightType type, const glm::vec3& position, float range = 10, LightPreset preset = LightPreset::Custom) {
    SceneObject& o = _Runtime->GetScene().CreateObject("Light");
    o.SetActive(false);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles({90, 0, 0});
    auto* light = o.AddComponent<Light>();
    light->Type = type;
    light->Range = range;
    light->Preset = preset;
    o.SetActive(true);
    return *light;
  }
  // Asks the renderer again at each call, so lights added since the last call are included.
  std::span<Light* const> Lights() const { return _Runtime->Render().Lights(); }

  std::filesystem::path _Folder;
  std::unique_ptr<Runtime> _Runtime;
};

TEST_F(SceneLightingTest, TheLampsReachingNearestTheCameraAreTakenUpToTheLimit) {
  AddLight(LightType::Directional, {0, 0, 0});
  AddLight(LightType::Point, {1, 0, 0}).Intensity = 0;  // dark lamps take no place
  std::vector<float> distances;
  for (int i = 0; i < LocalLights::Max + 3; ++i) distances.push_back(100.0f - 7.0f * static_cast<float>(i));
  // Lamps rank by distance minus range: a point at 30 with range 10 scores 20, while the spot at
  // 60 with range 50 scores 10 and comes first. With Max + 4 lit lamps for Max places, the four
  // farthest points drop out.
  for (const float d : distances) AddLight(LightType::Point, {0, 0, d}, 10);
  AddLight(LightType::Spot, {0, 0, 60}, 50);  // far, but its range reaches the camera first

  const LocalLights picked = EngineBackends::PickLocalLights(Lights(), {0, 0, 0});

  ASSERT_EQ(picked.Count, LocalLights::Max);
  EXPECT_EQ(picked.PositionRange[0], glm::vec4(0, 0, 60, 50));
  EXPECT_EQ(picked.ShadowedSpot, 0) << "the spot shadows";
  for (int i = 1; i < picked.Count; ++i) {
    // The last distance pushed is the smallest, so the picked points climb from it in steps of 7.
    EXPECT_EQ(picked.PositionRange[i].z, distances.back() + 7.0f * static_cast<float>(i - 1)) << "nearest first, " << i;
    // No cosine is below -1, so -2 cannot be mistaken for a real cone.
    EXPECT_EQ(picked.ColorCone[i].w, -2.0f) << "points have no cone";
  }
}

TEST_F(SceneLightingTest, ASpotGivesItsConeAndDirectionAndOnlyTheNearestSpotShadows) {
  Light& far = AddLight(LightType::Spot, {0, 3, 20});
  far.SpotAngle = 40;
  AddLight(LightType::Point, {0, 1, 2});
  AddLight(LightType::Spot, {0, 3, 10});

  const LocalLights picked = EngineBackends::PickLocalLights(Lights(), {0, 0, 0});

  ASSERT_EQ(picked.Count, 3);
  EXPECT_EQ(picked.ShadowedSpot, 1) << "the point comes first, the nearer spot next";
  // SpotAngle is the full cone, so 40 degrees is stored as the cosine of the 20 degree half angle.
  // This far spot lands in slot 2.
  EXPECT_NEAR(picked.ColorCone[2].w, std::cos(glm::radians(20.0f)), 1e-5f);
  EXPECT_NEAR(picked.Direction[2].y, -1.0f, 1e-5f) << "shines down its +z";
  const LocalLights none = EngineBackends::PickLocalLights({}, {0, 0, 0});
  EXPECT_EQ(none.Count, 0);
  EXPECT_EQ(none.ShadowedSpot, -1);
}

TEST_F(SceneLightingTest, TheNightPresetGivesTheSunItsDarkSkyAndLowAmbient) {
  EngineBackends::Atmosphere day;
  EngineBackends::ApplySun(Lights(), day);
  EXPECT_EQ(day.SkyZenith, Light::DayZenith) << "without a sun the day stays";

  Light& moon = AddLight(LightType::Directional, {0, 0, 0}, 10, LightPreset::Night);
  EngineBackends::Atmosphere night;
  EngineBackends::ApplySun(Lights(), night);
  EXPECT_EQ(night.SkyZenith, moon.SkyZenith);
  EXPECT_EQ(night.AmbientScale, moon.AmbientIntensity);
  EXPECT_LT(night.AmbientScale, 1.0f);
  EXPECT_LT(night.SkyHorizon.b * 5, Light::DayHorizon.b);
  EXPECT_LT(glm::length(night.SunColor) * 5, glm::length(day.SunColor));
}

}  // namespace
