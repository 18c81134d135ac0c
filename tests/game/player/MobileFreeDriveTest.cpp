/*
 * Plays a scripted touch into the real free-drive level and checks that it reaches the car through
 * the authored panel. The timeline is parsed first, then the level is opened and the timeline
 * added as an input source.
 */
#include <gtest/gtest.h>

#include "Engine/Input/InputTimeline.h"
#include "Engine/UI/RectTransform.h"
#include "SceneFixture.h"
#include "player/GameController.h"
#include "player/MobileUI.h"

namespace {

using Torvan::GameController;
using Torvan::MobileUI;

/// The free-drive level of the repository's content on a mobile platform, so the player object
/// comes with the authored touch panel.
class MobileFreeDriveTest : public TorvanTest::SceneTest {
 protected:
  // _Runtime is inherited, so by default it would be destroyed after _Timeline.
  ~MobileFreeDriveTest() override { _Runtime.reset(); }  // before the timeline it polls goes

  void Open() {
    _Runtime.reset();
    Engine::RuntimeSettings settings;
    settings.ContentRoot = TorvanTest::ContentRoot();
    settings.PreferencesFile = _Content / "preferences.json";
    settings.Mobile = true;
    _Runtime = std::make_unique<Engine::Runtime>(settings);
    // A failed ASSERT leaves only this helper, not the test, which therefore checks the instances
    // itself.
    ASSERT_TRUE(_Runtime->LoadScene("freedrive"));
  }

  Engine::InputTimeline _Timeline;
};

TEST_F(MobileFreeDriveTest, AFingerHeldOnTheAcceleratorDrivesThePlayersCar) {
  // The middle of the authored accelerator on the headless 1280 x 720 screen, window px.
  const glm::vec2 accelerator{1175, 295};
  std::string error;
  ASSERT_TRUE(_Timeline.Parse(R"({"mobile": "true", "events": [
      {"t": 0.5, "set": {"Touch0.X": 1175, "Touch0.Y": 295, "Touch0.Down": 1}},
      {"t": 3.5, "set": {"Touch0.Down": 0}}]})", "touch drive", error)) << error;
  Open();
  _Runtime->GetInput().AddSource(_Timeline);
  RunFrames(1);
  GameController* controller = GameController::Instance();
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(controller->PlayerCar1(), nullptr);
  MobileUI* ui = MobileUI::Instance();
  ASSERT_NE(ui, nullptr) << "the mobile player brings its touch panel";
  EXPECT_EQ(ui->MissingButtons(), "");
  // If the authored layout moves, the test fails here rather than with a car that stands still.
  ASSERT_TRUE(ui->AccelerometrButton->GetRect()->ScreenRect().Contains(accelerator));
  const glm::vec3 start = controller->PlayerCar1()->GetTransform().Position();

  RunSeconds(1);
  EXPECT_TRUE(MobileUI::AccelerometrButtonPressed());
  // One frame, 1 s and 2.5 s add up to just past the release at 3.5 s.
  RunSeconds(2.5f);
  EXPECT_FALSE(MobileUI::AccelerometrButtonPressed()) << "the finger was lifted";
  const Engine::Transform& car = controller->PlayerCar1()->GetTransform();
  EXPECT_GT(glm::dot(car.Position() - start, car.Forward()), 5.0f) << "it drove forward";
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

}  // namespace
