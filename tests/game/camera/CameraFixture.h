#pragma once
// A player whose camera rig hangs below it, on the small test cars, for the camera tests.

#include <string>

#include <glm/vec3.hpp>

#include "Engine/Core/Preferences.h"
#include "camera/CameraController.h"
#include "game/player/PlayerFixture.h"

namespace TorvanTest {

/// Places the player on car "a" with a rig of yaw pivot, pitch pivot, view, shake and camera.
class CameraTest : public PlayerSceneTest {
 protected:
  static constexpr const char* Rig = "/Player/Camera/Yaw/Pitch/";

  /// A player with input and the camera rig; `presets` is the JSON list of presets.
  void WriteCameraPlayer(const std::string& presets) {
    const std::string r = Rig;
    WriteContent("player/desktop", R"({"type": "Template", "root": {"name": "Player", "components": [
        {"type": "PlayerController", "InitializeObjects": ["/Player/Input", "/Player/Camera"]}],
      "children": [{"name": "Input", "components": [{"type": "UserInput"}]},
        {"name": "Camera", "components": [{"type": "CameraController", "ObstacleMask": -1,
           "HorizontalRotation": "/Player/Camera/Yaw", "VerticalRotation": "/Player/Camera/Yaw/Pitch",
           "CameraViewTransform": ")" + r + R"(View", "CameraShakeTransform": ")" + r + R"(View/Shake",
           "MainCamera": ")" + r + R"(View/Shake/Cam", "SpeedWindSource": "/Player/Camera", "CameraPresets": )" + presets + R"(},
          {"type": "AudioSource", "Loop": true, "PlayOnAwake": false, "Volume": 0}],
         "children": [{"name": "Yaw", "children": [{"name": "Pitch", "children": [
           {"name": "View", "children": [{"name": "Shake", "children": [{"name": "Cam", "components": [{"type": "Camera"}]}]}]},
           {"name": "Small", "position": [0, 2, -6]}, {"name": "Large", "position": [0, 10, -30]}]}]}]}]}})");
    Restart();
  }
  static std::string Chase(const char* name, const char* extra = "", bool rotation = true) {
    return std::string(R"({"PresetName": ")") + name + R"(", "EnableRotation": )" + (rotation ? "true" : "false") +
           R"(, "MinCameraLocalPosition": "/Player/Camera/Yaw/Pitch/Small", "MaxCameraLocalPosition": "/Player/Camera/Yaw/Pitch/Large")" + extra + "}";
  }
  static std::string FourPresets() {
    return "[" + Chase("near") + "," + Chase("far") + R"(, {"PresetName": "fp", "IsFirstPerson": true}, )" +
           Chase("high", "", false) + "]";
  }

  Torvan::CameraController& StartPlayer() {
    AddGround();
    PlaceCar("a", "Car", {0, 0, 0});
    AddRespawn({0, 0, 0});
    AddGameController();
    RunFrames(3);
    auto* camera = Torvan::GameController::Instance()->Player1()->GetSceneObject().GetComponentInChildren<Torvan::CameraController>(true);
    EXPECT_NE(camera, nullptr);
    return *camera;
  }
  /// Holds the followed car at `velocity` (m/s, world) for `frames` frames of one physics step each.
  void Drive(Torvan::CameraController& camera, const glm::vec3& velocity, int frames) {
    for (int i = 0; i < frames; ++i) {
      camera.Car()->RB()->SetVelocity(velocity);
      RunFrames(1);
    }
  }
  int Stored() { return RuntimeRef().GetPreferences().GetInt("CameraIndex0", -1); }
};

}  // namespace TorvanTest
