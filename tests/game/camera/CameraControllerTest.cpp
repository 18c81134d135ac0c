/*
 * Checks how a preset turns car size into a camera pose, then how the controller on a running
 * player chooses, stores and restores presets and places its view. The rig tests write the
 * player's JSON first, which restarts the engine, and then start the player and read the
 * controller. Preset choice goes through the stored preference, so a value to be restored has to
 * be written before the player starts.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Preferences.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Render/Camera.h"
#include "camera/CameraController.h"
#include "game/camera/CameraFixture.h"

namespace {

using Torvan::CameraController;
using Torvan::CameraPreset;

// ---- CameraPreset arithmetic ----

TEST(CameraPresetTest, SizeBlendsTheSmallAndLargePoses) {
  CameraPreset preset;
  preset.GetMinLocalPosition = {0, 2, -6};
  preset.GetMaxLocalPosition = {0, 10, -30};
  preset.GetMaxLocalRotation = Engine::Euler(20, 0, 0);
  struct Case { float Size; float T; };
  // The blend factor is (size - 5) / 35 held within 0 and 1. Size 22.5 gives 17.5 / 35 = 0.5 and
  // the position (0, 6, -18).
  for (const Case c : {Case{1, 0}, Case{5, 0}, Case{22.5f, 0.5f}, Case{40, 1}, Case{100, 1}}) {
    const glm::vec3 expected = preset.GetMinLocalPosition + (preset.GetMaxLocalPosition - preset.GetMinLocalPosition) * c.T;
    EXPECT_LT(glm::length(preset.GetLocalPosition(c.Size) - expected), 1e-5f) << c.Size;
  }
  // The small pose has no rotation set here, so the blend starts at the identity, written as (1,
  // 0, 0, 0).
  EXPECT_LT(Engine::Angle(preset.GetLocalRotation(5), glm::quat(1, 0, 0, 0)), 1e-3f);
  EXPECT_NEAR(Engine::Angle(preset.GetLocalRotation(40), preset.GetMaxLocalRotation), 0, 0.05f);
  // First person ignores the size poses: size 40 now gives the origin instead of (0, 10, -30).
  preset.IsFirstPerson = true;
  EXPECT_EQ(preset.GetLocalPosition(40), glm::vec3(0));
}

// ---- the rig on a player ----

using TorvanTest::CameraTest;

TEST_F(CameraTest, ChangeViewCyclesPresetsSkipsFirstPersonWithoutASeatAndStoresTheChoice) {
  WriteCameraPlayer(FourPresets());
  CameraController& camera = StartPlayer();
  EXPECT_EQ(camera.ActivePresetIndex(), 0);
  // Car "a" has no first-person point: preset 2 is passed over.
  for (const int expected : {1, 3, 0}) {
    // Three changes cover a plain step, the skip from 1 to 3 and the wrap from the last preset to
    // 0.
    camera.SetNextCamera();
    RunFrames(1);
    EXPECT_EQ(camera.ActivePresetIndex(), expected);
    // Stored() yields -1 when the preference is absent, so a choice that was not saved cannot pass
    // for index 0.
    EXPECT_EQ(Stored(), expected);
  }
  // A change of preset moves the view gradually; this wait lets that move finish before the
  // position is compared.
  RunSeconds(3);
  EXPECT_FALSE(camera.SoftMoveRunning());
  EXPECT_LT(glm::length(camera.CameraViewTransform->LocalPosition() - camera.LocalCameraPos()), 1e-3f);
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(CameraTest, TheStoredChoiceIsRestoredAndAnIndexOutsideTheListWrapsWithOneLine) {
  WriteCameraPlayer(FourPresets());
  struct Case { int Stored; int Expected; std::size_t Errors; };
  // With four presets 7 wraps to 3 and -3 wraps to 1, each with one error; 1 is in range and logs
  // nothing.
  for (const Case c : {Case{1, 1, 0}, Case{7, 3, 1}, Case{-3, 1, 1}}) {
    Restart();
    RuntimeRef().GetPreferences().SetInt("CameraIndex0", c.Stored);
    // Clearing after the restart leaves only the lines logged while the player starts.
    _Log.Clear();
    CameraController& camera = StartPlayer();
    EXPECT_EQ(camera.ActivePresetIndex(), c.Expected) << c.Stored;
    EXPECT_EQ(_Log.Errors().size(), c.Errors) << c.Stored;
  }
}

TEST_F(CameraTest, APresetListWithoutAThirdPersonViewLogsOnceAndDisablesTheCamera) {
  WriteCameraPlayer(R"([{"PresetName": "fp", "IsFirstPerson": true}])");
  CameraController& camera = StartPlayer();
  EXPECT_FALSE(camera.Enabled());
  // This has to stop the test when it fails, because front() on an empty list is undefined.
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors().front().find("No third-person camera preset"), std::string::npos);
}

TEST_F(CameraTest, AtRestTheViewSitsAtTheSmallPoseWithStandardFovNoShakeAndSilentWind) {
  WriteCameraPlayer(FourPresets());
  CameraController& camera = StartPlayer();
  RunSeconds(2);
  EXPECT_LT(glm::length(camera.CameraViewTransform->LocalPosition() - glm::vec3(0, 2, -6)), 0.05f);
  EXPECT_NEAR(camera.MainCamera->FieldOfView, 60, 0.1f);
  EXPECT_EQ(camera.CameraShakeTransform->LocalPosition(), glm::vec3(0));
  EXPECT_EQ(camera.SpeedWindSource->Volume, 0);
  // At rest the source is not running at all, as opposed to playing at volume zero.
  EXPECT_FALSE(camera.SpeedWindSource->IsPlaying());
}

TEST_F(CameraTest, AWallBehindTheCarPullsTheViewInFrontOfItAndReleasesItWhenGone) {
  WriteCameraPlayer(FourPresets());
  CameraController& camera = StartPlayer();
  RunSeconds(1);
  Engine::SceneObject& wall = GetScene().CreateObject("Wall");
  // The wall is 0.2 m thick, so its near face lies at z = -2.9, between the car and the wanted
  // view at z = -6.
  wall.GetTransform().SetPosition({0, 2, -3});
  wall.AddComponent<Engine::BoxCollider>()->Size = {20, 10, 0.2f};
  RunFrames(2);
  const glm::vec3 origin = camera.GetTransform().Position();
  const glm::vec3 view = camera.CameraViewTransform->Position();
  EXPECT_GT(view.z, -2.9f) << "on the car's side of the wall";
  // The view stops 0.1 m short of the hit, measured along the ray from the rig's origin.
  EXPECT_NEAR(glm::length(view - origin), camera.RayHit().Distance - 0.1f, 1e-3f);
  GetScene().Destroy(wall);
  RunFrames(2);
  // Two frames suffice for the full distance, so the view returns at once instead of easing back.
  EXPECT_LT(glm::length(camera.CameraViewTransform->LocalPosition() - camera.LocalCameraPos()), 1e-4f);
}

}  // namespace
