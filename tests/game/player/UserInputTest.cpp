/*
 * Feeds UserInput axes, buttons, mouse and touches and checks what it makes of them: pedal and
 * steering values, commands to the bound car, and the drag of the view. Axes are written straight
 * into the runtime's input by SetAxes, while the rest goes through Feed, which replaces the
 * scripted source's step. What a step set stays down until a later one releases it. Commands need
 * a car bound with Initialize; the axes and the view drag are read without one. Tests for touch
 * restart the runtime as mobile before they add the input, since that discards the scene.
 */
#include <gtest/gtest.h>

#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "PlayerFixture.h"
#include "player/UserInput.h"
#include "vehicles/CarLighting.h"
#include "vehicles/LightObject.h"

namespace {

using Torvan::UserInput;

/// The input with the touch panel's held buttons set by the test.
class TouchInput : public UserInput {
 public:
  using UserInput::TouchButtons;
  TouchButtons Touch;

 protected:
  // Stands in for reading the touch panel, so the pedal and steering logic of UserInput runs
  // unchanged on flags set by the test, with no panel in the scene.
  TouchButtons ReadTouchButtons() const override { return Touch; }
};

class UserInputTest : public TorvanTest::PlayerSceneTest {
 protected:
  // Creates a new object per call, so a test can have several inputs side by side; T picks a
  // subclass such as TouchInput.
  template <class T = UserInput>
  T& AddInput() {
    return *GetScene().CreateObject("Input").AddComponent<T>();
  }
  void SetAxes(float vertical, float horizontal, float pitch = 0) {
    Engine::Input& input = RuntimeRef().GetInput();
    input.SetAxis("Vertical", vertical);
    input.SetAxis("Horizontal", horizontal);
    input.SetAxis("Pitch", pitch);
  }
};

TEST_F(UserInputTest, PedalsAndSteeringTargetComeFromTheAxesOrTheHeldTouchButtons) {
  using Buttons = TouchInput::TouchButtons;
  // A held button replaces just the value it stands for. With Vertical 0.5 and Brake held, the
  // throttle stays 0.5 and the brake becomes 1. Left and Right override the axis whatever its
  // sign, and Left wins when both are held: 0.6 with both gives -1.
  const struct {
    float Vertical, Horizontal;
    Buttons Touch;
    float Acceleration, BrakeReverse, Target;
  } cases[] = {
      {0.4f, 0.3f, {}, 0.4f, 0, 0.3f},
      {-0.7f, -0.2f, {}, 0, 0.7f, -0.2f},
      {0.5f, 0, {.Brake = true}, 0.5f, 1, 0},
      {-0.3f, 0, {.Accelerator = true}, 1, 0.3f, 0},
      {0, 0.6f, {.Left = true, .Right = true}, 0, 0, -1},
      {0, -0.6f, {.Right = true}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    auto& input = AddInput<TouchInput>();
    input.Touch = c.Touch;
    SetAxes(c.Vertical, c.Horizontal, 0.25f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(input.Acceleration(), c.Acceleration) << c.Vertical;
    EXPECT_FLOAT_EQ(input.BrakeReverse(), c.BrakeReverse) << c.Vertical;
    EXPECT_FLOAT_EQ(input.TargetHorizontal(), c.Target) << c.Horizontal;
    EXPECT_FLOAT_EQ(input.Pitch(), 0.25f);
    // The next case adds its own input, so nothing carries over from one row to the next.
    GetScene().Destroy(input.GetSceneObject());
  }
}

// Smoothing runs before the axes are read within a frame, so a change of the axis shows one frame
// late. The expected step of 1/6 per frame at 60 frames per second is a rate of 10 per second.
TEST_F(UserInputTest, SteeringFollowsTheTargetOfThePreviousFrameAtItsChangeSpeed) {
  auto& input = AddInput();
  SetAxes(0, 0);
  RuntimeRef().Frame(1.0f / 60);
  SetAxes(0, 1);
  RuntimeRef().Frame(1.0f / 60);
  EXPECT_EQ(input.Horizontal(), 0.0f) << "the new target is read after smoothing";
  // Frame 3 gives 0.5 and frame 6 reaches 1. The tolerance covers the rounding that builds up over
  // the added steps.
  for (int frame = 1; frame <= 6; ++frame) {
    RuntimeRef().Frame(1.0f / 60);
    EXPECT_NEAR(input.Horizontal(), std::min(frame / 6.0f, 1.0f), 1e-5f) << "frame " << frame;
  }
  // The first of the two frames still steers towards the old target of 1 and so changes nothing;
  // it then reads -1. The second moves one step, from 1 to about 0.833.
  SetAxes(0, -1);
  RuntimeRef().Frame(1.0f / 60);
  RuntimeRef().Frame(1.0f / 60);
  EXPECT_NEAR(input.Horizontal(), 1 - 1 / 6.0f, 1e-5f) << "and back at the same rate";
}

TEST_F(UserInputTest, InitializeMakesTheInputTheCarsDriverOnlyForCars) {
  AddGround();
  Torvan::CarController& car = PlaceCar("a", "Car", {0, 0, 0});
  auto* trailer = GetScene().Instantiate(TemplateRoot("cars/trailer"))->GetComponent<Torvan::VehicleController>();
  auto& input = AddInput();
  EXPECT_TRUE(input.Initialize(&car));
  EXPECT_EQ(car.CarControl(), &input);
  auto& other = AddInput();
  // Binding to a trailer counts as success, but it has no car controls to take over, so the first
  // input must remain the car's driver.
  EXPECT_TRUE(other.Initialize(trailer));
  EXPECT_EQ(other.Car(), nullptr);
  EXPECT_EQ(car.CarControl(), &input);
}

TEST_F(UserInputTest, CommandButtonsActOnTheFrameTheyGoDownAndHeldButtonsEveryFrame) {
  AddGround();
  Torvan::CarController& car = PlaceCar("a", "Car", {0, 0, 0});
  auto& input = AddInput();
  input.Initialize(&car);
  RunSeconds(0.5f);
  int resets = 0;
  int views = 0;
  car.ResetVehicleAction.Add([&] { ++resets; });
  input.OnChangeViewAction.Add([&] { ++views; });
  // Gears are compared with this value, so the test does not depend on the gear the car starts in.
  const int startGear = car.CurrentGear();

  // Held for a second, each acts once: gear shifts take 0.3 s, so a level button would repeat.
  // The reset comes last, as it puts the car in neutral.
  const char* held[] = {"NextGear", "ChangeView", "HandBrake", "Boost"};
  Feed([&](Engine::Input& in) {
    for (const char* name : held) in.SetButton(name, true);
  });
  // At 0.3 s a shift, one second leaves room for about three shifts, so a gain of exactly one
  // shows that the press and not the held state counts. HandBrake and Boost are the opposite and
  // must still read true at the end.
  RunSeconds(1);
  EXPECT_EQ(car.CurrentGear(), startGear + 1);
  EXPECT_EQ(views, 1);
  EXPECT_TRUE(input.HandBrake());
  EXPECT_TRUE(input.Boost());

  // The old buttons are released in the same step that presses PrevGear, so the shift down cannot
  // be mixed up with a NextGear still held.
  Feed([&](Engine::Input& in) {
    for (const char* name : held) in.SetButton(name, false);
    in.SetButton("PrevGear", true);
  });
  RunSeconds(1);
  EXPECT_EQ(car.CurrentGear(), startGear);
  EXPECT_FALSE(input.HandBrake());
  EXPECT_FALSE(input.Boost());

  Feed([](Engine::Input& in) { in.SetButton("ResetCar", true); });
  RunSeconds(1);
  EXPECT_EQ(resets, 1);
}

// Initialize is not called. HandBrake and Boost stay false although their buttons are down, and
// the view action stays silent, while the throttle axis still comes through as 0.8.
TEST_F(UserInputTest, WithoutACarTheCommandsAreIgnoredAndOnlyTheAxesAreSampled) {
  auto& input = AddInput();
  int views = 0;
  input.OnChangeViewAction.Add([&] { ++views; });
  Feed([](Engine::Input& in) {
    for (const char* name : {"NextGear", "ResetCar", "ChangeView", "HandBrake", "Boost"}) in.SetButton(name, true);
  });
  SetAxes(0.8f, 0);
  RunFrames(3);
  EXPECT_EQ(views, 0);
  EXPECT_FALSE(input.HandBrake());
  EXPECT_FALSE(input.Boost());
  EXPECT_FLOAT_EQ(input.Acceleration(), 0.8f);
}

TEST_F(UserInputTest, OnDesktopTheHeldLeftButtonDragsTheViewAndTheDeltaFollowsTheMouseAlways) {
  auto& input = AddInput();
  input.CameraRotateSensitivity = 2;
  // This frame gives the next one a known position to measure its delta from.
  Feed([](Engine::Input& in) { in.SetMousePosition({100, 100}); });
  RunFrames(1);
  Feed([](Engine::Input& in) {
    in.SetMousePosition({110, 95});
    in.SetMouseButton(Engine::MouseButton::Left, true);
  });
  RunFrames(1);
  EXPECT_TRUE(input.ManualCameraRotation());
  // Mouse positions are fed with y running down on a 720 px high screen. Going from (100, 100) to
  // (110, 95) is (100, 620) to (110, 625) in screen terms, a move of (10, 5), and the sensitivity
  // of 2 doubles it.
  EXPECT_EQ(input.ViewDelta(), glm::vec2(20, 10)) << "screen y runs up";
  EXPECT_EQ(input.PrevMousePos(), glm::vec2(110, 720 - 95));
  Feed([](Engine::Input& in) {
    in.SetMousePosition({120, 95});
    in.SetMouseButton(Engine::MouseButton::Left, false);
  });
  RunFrames(1);
  EXPECT_FALSE(input.ManualCameraRotation());
  // The button is up, yet the move of 10 px still gives a delta. A user of ViewDelta therefore has
  // to check ManualCameraRotation to know whether the view is being dragged.
  EXPECT_EQ(input.ViewDelta(), glm::vec2(20, 0));
}

TEST_F(UserInputTest, OnMobileAFingerDragsTheViewUntilItIsLiftedAndTheLastDeltaStays) {
  // Must come first: it replaces the runtime, and an input added earlier would go with the old
  // scene.
  RestartAs(true);
  auto& input = AddInput();
  Feed([](Engine::Input& in) { in.SetTouch(3, {200, 300}); });
  RunFrames(1);
  EXPECT_TRUE(input.ManualCameraRotation());
  EXPECT_EQ(input.FingerIDRotateCamera(), 3);
  // A new touch has no earlier position of its own, so its first frame sets the starting point and
  // reports no movement.
  EXPECT_EQ(input.ViewDelta(), glm::vec2(0));
  EXPECT_EQ(input.PrevMousePos(), glm::vec2(200, 420));
  Feed([](Engine::Input& in) { in.SetTouch(3, {210, 310}); });
  RunFrames(1);
  // The finger went 10 px down the screen, from 300 to 310, which is 420 to 410 with y running up,
  // hence the negative sign.
  EXPECT_EQ(input.ViewDelta(), glm::vec2(10, -10));
  // The last move and the release arrive in one frame. That move must still count, giving (5,
  // -10), before the drag ends on the next frame.
  Feed([](Engine::Input& in) {
    in.SetTouch(3, {215, 320});
    in.ReleaseTouch(3);
  });
  RunFrames(1);
  EXPECT_TRUE(input.ManualCameraRotation()) << "the lifting frame still reports the finger";
  EXPECT_EQ(input.ViewDelta(), glm::vec2(5, -10));
  RunFrames(1);
  EXPECT_FALSE(input.ManualCameraRotation());
  // The delta is not reset when the finger is gone, so a nonzero value alone does not mean that a
  // drag goes on.
  EXPECT_EQ(input.ViewDelta(), glm::vec2(5, -10));
}

TEST_F(UserInputTest, ATouchThatBeginsOnAWidgetStartsNoDragAndLaterTouchesOfThatFrameAreIgnored) {
  RestartAs(true);
  Engine::SceneObject& canvas = GetScene().CreateObject("Canvas");
  // Keeps one canvas unit equal to one pixel, so the 100 by 100 rectangle really covers the touch
  // at (50, 50).
  canvas.AddComponent<Engine::Canvas>()->ScaleMode = Engine::CanvasScaleMode::ConstantPixelSize;
  Engine::SceneObject& button = GetScene().CreateObject("Button", &canvas.GetTransform());
  auto* rect = button.AddComponent<Engine::RectTransform>();
  rect->AnchorMin = rect->AnchorMax = rect->Pivot = {0, 1};  // top-left corner, 100 px square
  rect->SizeDelta = {100, 100};
  button.AddComponent<Engine::Image>();
  auto& input = AddInput();

  // Finger 0 is looked at first, and since it begins on the widget the search ends for this frame,
  // so finger 1 starts no drag either.
  Feed([](Engine::Input& in) {
    in.SetTouch(0, {50, 50});    // on the widget
    in.SetTouch(1, {600, 400});  // elsewhere, same frame
  });
  RunFrames(1);
  EXPECT_FALSE(input.ManualCameraRotation());
  Feed([](Engine::Input& in) { in.SetTouch(2, {700, 400}); });
  RunFrames(1);
  EXPECT_TRUE(input.ManualCameraRotation());
  // Finger 1 is still down but began a frame ago, so it is passed over: a drag can start just on
  // the frame a touch begins.
  EXPECT_EQ(input.FingerIDRotateCamera(), 2);
}

}  // namespace

namespace {

TEST_F(UserInputTest, LightAndSignalButtonsReachTheCarsLightingOncePerPress) {
  AddGround();
  Torvan::CarController& car = PlaceCar("a", "Car", {0, 0, 0});
  for (const auto type : {Torvan::CarLightType::Main, Torvan::CarLightType::TurnLeft}) {
    Engine::SceneObject& lamp = GetScene().CreateObject("Lamp", &car.GetTransform());
    lamp.AddComponent<Torvan::LightObject>()->CarLightType = type;
  }
  auto* lighting = car.GetSceneObject().AddComponent<Torvan::CarLighting>();
  auto& input = AddInput();
  input.Initialize(&car);
  RunFrames(1);

  // The rows are one sequence on the same car, each starting from the state the row before left.
  // RightTurn replaces the left signal without an Off between them, the second AlarmTurn switches
  // the alarm off again, and the main lights keep their state through all the signals.
  const struct {
    const char* Button;
    bool MainOn;
    Torvan::TurnsStates Signal;
  } presses[] = {
      {"SwitchLights", true, Torvan::TurnsStates::Off},
      {"LeftTurn", true, Torvan::TurnsStates::Left},
      {"RightTurn", true, Torvan::TurnsStates::Right},
      {"AlarmTurn", true, Torvan::TurnsStates::Alarm},
      {"AlarmTurn", true, Torvan::TurnsStates::Off},
      {"SwitchLights", false, Torvan::TurnsStates::Off},
  };
  for (const auto& press : presses) {
    Feed([&](Engine::Input& in) { in.SetButton(press.Button, true); });
    RunSeconds(0.3f);  // held over many frames, it acts once
    // The release lets the next row go down anew, which matters for the two AlarmTurn rows in
    // succession.
    Feed([&](Engine::Input& in) { in.SetButton(press.Button, false); });
    RunFrames(1);
    EXPECT_EQ(lighting->MainLightsIsOn(), press.MainOn) << press.Button;
    EXPECT_EQ(lighting->CurrentTurnsState(), press.Signal) << press.Button;
  }
}

}  // namespace
