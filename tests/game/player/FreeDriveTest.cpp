/*
 * Plays the free-drive level as a desktop and then as a mobile runtime. Open() swaps the fixture's
 * runtime for one on the repository's content, and the test holds the throttle for three seconds
 * and checks where the car and its follow camera end up.
 */
#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Render/Camera.h"
#include "SceneFixture.h"
#include "camera/CameraController.h"
#include "player/GameController.h"
#include "player/UserInput.h"

namespace {

using Torvan::GameController;

/// The free-drive level of the repository's content.
class FreeDriveTest : public TorvanTest::SceneTest {
 protected:
  void Open(bool mobile) {
    // The old runtime goes before the new one is made, so their scenes never exist side by side;
    // the test reaches the controller through a static Instance().
    _Runtime.reset();
    Engine::RuntimeSettings settings;
    settings.ContentRoot = TorvanTest::ContentRoot();
    settings.PreferencesFile = _Content / "preferences.json";
    settings.Mobile = mobile;
    _Runtime = std::make_unique<Engine::Runtime>(settings);
    ASSERT_TRUE(_Runtime->LoadScene("freedrive"));
  }
};

TEST_F(FreeDriveTest, ThePlayerDrivesTheFirstTaggedCarWithTheFollowCameraBehindIt) {
  for (const bool mobile : {false, true}) {
    Open(mobile);
    RunFrames(1);
    GameController* controller = GameController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->PlayerCar1(), nullptr);
    EXPECT_EQ(controller->PlayerCar1()->GetSceneObject().Name, "Player");
    EXPECT_EQ(controller->AllCars.size(), 3u);
    EXPECT_EQ(controller->StartPositions.size(), 3u);
    auto* input = dynamic_cast<Torvan::UserInput*>(controller->PlayerCar1()->CarControl());
    ASSERT_NE(input, nullptr);

    _Runtime->GetInput().SetAxis("Vertical", 1);
    RunSeconds(3);
    const Engine::Transform& car = controller->PlayerCar1()->GetTransform();
    EXPECT_GT(car.Position().z, 5.0f) << "it drove forward";
    auto* rig = controller->Player1()->GetSceneObject().GetComponentInChildren<Torvan::CameraController>();
    ASSERT_NE(rig, nullptr);
    Engine::Camera* camera = rig->MainCamera.Get();
    ASSERT_NE(camera, nullptr);
    const glm::vec3 toCar = car.Position() - camera->GetTransform().Position();
    // Measures how many metres the camera lies behind the car along its heading; in front, it
    // would be negative. The next check uses a unit vector, so 0.9 is a cosine: within about 26
    // degrees.
    EXPECT_GT(glm::dot(toCar, car.Forward()), 3.0f) << "behind the car";
    EXPECT_GT(glm::dot(camera->GetTransform().Forward(), glm::normalize(toCar)), 0.9f) << "looking at it";
    EXPECT_TRUE(_Log.Errors().empty()) << (mobile ? "mobile: " : "desktop: ") << _Log.Errors().front();
  }
}

}  // namespace
