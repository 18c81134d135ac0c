/*
 * Runs the chase and first-person camera rig on a simulated car and checks yaw, pitch, lean, field
 * of view, shake and wind sound against tables of expected numbers. Each case sets input or car
 * velocity, runs enough frames for the eased values to settle, then reads both the controller's
 * targets and the resulting scene nodes. The cases of one test share one running player, so each
 * starts from the state the previous case left and their order matters. A second, smaller fixture
 * checks that a look-at node aims properly under a rotated parent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Render/Camera.h"
#include "camera/CameraController.h"
#include "camera/LookAtTransform.h"
#include "game/camera/CameraFixture.h"

namespace {

using Torvan::CameraController;

constexpr int FramesPerSecond = 50;  // the fixture's frames are one 0.02 s physics step

/// The rig on car "a", here with boost enabled and long enough for every case.
class CameraBehaviourTest : public TorvanTest::CameraTest {
 protected:
  // The boost fields go in front of the torque curve key, which is put back behind them so the
  // JSON stays valid. The key has to be present in CarFields(): if find() returned npos, replace()
  // would throw.
  CameraBehaviourTest() {
    std::string fields = CarFields();
    const std::string curve = R"("MotorTorqueFromRpmCurve")";
    fields.replace(fields.find(curve), curve.size(), R"("EnableBoost": true, "BoostAmount": 100, )" + curve);
    WriteContent("cars/a", VehicleTemplate("A", "CarController", fields));
    // Index 0 is the chase view that the tests start in; index 1 is first person and is reached
    // with SetNextCamera() once the car has a seat point.
    WriteCameraPlayer("[" + Chase("chase") + R"(, {"PresetName": "fp", "IsFirstPerson": true, "EnableRotation": true}])");
  }

  /// One frame with the left mouse button `down` at `window` (px, window axes, y down).
  void Mouse(bool down, glm::vec2 window) {
    // The values are captured by copy, so the function does not depend on the parameters of a call
    // that has returned.
    Feed([down, window](Engine::Input& in) {
      in.SetMouseButton(Engine::MouseButton::Left, down);
      in.SetMousePosition(window);
    });
    RunFrames(1);
  }

  /// Puts the car in reverse; the gearbox passes neutral on the way.
  void Reverse(Torvan::CarController& car) {
    // Ten tries of half a second bound the wait, so a gearbox that never reaches reverse ends in
    // the assertion below instead of hanging. A car already in a negative gear skips the loop.
    for (int i = 0; i < 10 && car.CurrentGear() >= 0; ++i) {
      car.PrevGear();
      RunSeconds(0.5f);
    }
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(car.CurrentGear(), -1);
  }

  // Degrees between the yaw pivot's actual rotation and a pure yaw of `degrees`, without sign.
  // Rotations are compared, so a yaw of -400 matches a pivot standing at -40.
  static float Yaw(const CameraController& camera, float degrees) {
    return Engine::Angle(camera.HorizontalRotation->LocalRotation(), Engine::AngleAxis(degrees, Engine::Up));
  }
  static float Pitch(const CameraController& camera, float degrees) {
    return Engine::Angle(camera.VerticalRotation->LocalRotation(), Engine::AngleAxis(degrees, Engine::Right));
  }
};

// One pixel of drag gives one degree. Pitch stops at 40 and -15, so the 100 px vertical drags are
// cut short, while yaw has no limit here.
TEST_F(CameraBehaviourTest, ADragIsLimitedInPitchHeldForTheDelayThenTurnsBack) {
  CameraController& camera = StartPlayer();
  // Window y grows downwards: dragging down the window raises the pitch.
  struct Case { glm::vec2 Drag; float Yaw; float Pitch; };
  for (const Case c : {Case{{60, 0}, 60, 0}, Case{{0, 100}, 0, 40}, Case{{0, -100}, 0, -15},
                       Case{{-400, 20}, -400, 20}}) {
    const glm::vec2 from(300, 200);
    // The pointer returns to the start with the button up, and the press happens without movement,
    // so only the third call contributes a drag.
    Mouse(false, from);
    Mouse(true, from);
    Mouse(true, from + c.Drag);
    Mouse(false, from + c.Drag);
    EXPECT_EQ(camera.TargetHorizontalRotation(), c.Yaw) << "the yaw is not wrapped";
    EXPECT_EQ(camera.TargetVerticalRotation(), c.Pitch);
    // With the release frame this is about 4.52 s after the last drag frame, and the 0.6 s below
    // brings it to about 5.12 s, so the two waits bracket the end of the hold.
    RunSeconds(4.5f);  // the hold is 5 s after the last drag frame
    EXPECT_TRUE(camera.СameraWasRotatedManually());
    EXPECT_LT(Yaw(camera, c.Yaw), 1.0f) << c.Drag.x;
    EXPECT_LT(Pitch(camera, c.Pitch), 1.0f) << c.Drag.y;
    RunSeconds(0.6f);
    EXPECT_FALSE(camera.СameraWasRotatedManually());
    EXPECT_EQ(camera.TargetHorizontalRotation(), 0);
    EXPECT_EQ(camera.TargetVerticalRotation(), 0);
    // The targets drop to 0 at once but the pivots ease towards them, hence the extra time before
    // their rotation is measured.
    RunSeconds(2);
    EXPECT_LT(Yaw(camera, 0), 0.5f) << c.Drag.x;
    EXPECT_LT(Pitch(camera, 0), 0.5f) << c.Drag.y;
  }
  EXPECT_TRUE(_Log.Errors().empty());
}

// The car faces +z, so a velocity along +x is a travel angle of 90° and the expected yaw of 45 is
// half of it.
TEST_F(CameraBehaviourTest, DrivingBackwardsOnTheGroundTurnsTheChaseViewRound) {
  CameraController& camera = StartPlayer();
  Torvan::CarController& car = *camera.Car();
  struct Case { bool Reverse; glm::vec3 Velocity; float Yaw; };
  // Forward travel follows part of the travel angle; reverse gear looks back; standing still does not.
  for (const Case c : {Case{false, {0, 0, 5}, 0}, Case{false, {5, 0, 0}, 45}, Case{true, {0, 0, 0}, 0},
                       Case{true, {0, 0, -5}, 180}}) {
    // The reverse cases come last because nothing in the loop shifts back up. For the fourth case
    // the car is already in reverse and the call returns without shifting.
    if (c.Reverse) Reverse(car);
    Drive(camera, c.Velocity, 2 * FramesPerSecond);
    EXPECT_NEAR(camera.TargetHorizontalRotation(), c.Yaw, 2.0f) << c.Velocity.x << "," << c.Velocity.z;
    // The pivot trails its target, so it gets a slightly wider tolerance than the target itself.
    EXPECT_LT(Yaw(camera, c.Yaw), 3.0f) << c.Velocity.x << "," << c.Velocity.z;
  }
}

TEST_F(CameraBehaviourTest, ReversingInFirstPersonLooksOverTheShoulderAwayFromTheSeatUpToTheLimit) {
  CameraController& camera = StartPlayer();
  Torvan::CarController& car = *camera.Car();
  Engine::SceneObject& seat = GetScene().CreateObject("Seat");
  seat.GetTransform().SetParent(&car.GetTransform(), false);
  // The seat point must be set before SetNextCamera(), since a first-person preset is passed over
  // on a car without one.
  car.FirstPersonCameraPos = &seat.GetTransform();
  camera.SetNextCamera();
  ASSERT_TRUE(camera.ActivePreset()->IsFirstPerson);
  Reverse(car);
  // A seat on the right turns the view the other way round; the turn stops at the 170° limit
  // with the head leaning 0.15 m that way.
  struct Case { float SeatX; float Target; float Limited; };
  for (const Case c : {Case{0.4f, -180, -170}, Case{-0.4f, 180, 170}}) {
    // Moving the seat while the car keeps reversing makes the view swing from one limit to the
    // other, from -170 to 170, within the three seconds that follow.
    seat.GetTransform().SetLocalPosition({c.SeatX, 1, 0});
    Drive(camera, {0, 0, -5}, 3 * FramesPerSecond);
    // The target keeps the full half turn; only the limited value and the pivot stop at 170.
    EXPECT_EQ(camera.TargetHorizontalRotation(), c.Target) << c.SeatX;
    EXPECT_NEAR(camera.LimitedHorizontalRotation(), c.Limited, 0.01f) << c.SeatX;
    EXPECT_LT(Yaw(camera, c.Limited), 0.1f) << c.SeatX;
    // The lean is proportional to the limited yaw: -170 / 170 * 0.15 gives -0.15 m for the
    // right-hand seat, and 170 gives +0.15 m for the left-hand one.
    EXPECT_NEAR(camera.HorizontalRotation->LocalPosition().x, c.Limited / 170 * 0.15f, 1e-4f) << c.SeatX;
  }
}

// The expected angle is 60 plus 30 * min(speed / 100, 1), plus 15 when boost and throttle are both
// held. Speed 50 gives 75, 150 stays at 90, and 100 with both gives 105.
TEST_F(CameraBehaviourTest, FieldOfViewWidensWithSpeedAndWithBoostOnlyUnderThrottle) {
  CameraController& camera = StartPlayer();
  struct Case { float Speed; bool Boost; bool Throttle; float Fov; };
  for (const Case c : {Case{0, false, false, 60}, Case{50, false, false, 75}, Case{100, false, false, 90},
                       Case{150, false, false, 90}, Case{100, true, false, 90}, Case{100, true, true, 105},
                       Case{0, true, true, 75}}) {
    Feed([c](Engine::Input& in) {
      in.SetButton("Boost", c.Boost);
      in.SetAxis("Vertical", c.Throttle ? 1.0f : 0.0f);
    });
    Drive(camera, {0, 0, c.Speed}, FramesPerSecond + FramesPerSecond / 2);
    // Boost counts as active from its button alone, even at zero throttle, so the case with boost
    // but no throttle shows that the widening has the extra condition.
    EXPECT_EQ(camera.Car()->InBoost(), c.Boost) << c.Speed;
    EXPECT_NEAR(camera.MainCamera->FieldOfView, c.Fov, 0.3f) << c.Speed << " boost " << c.Boost << " throttle " << c.Throttle;
  }
}

// Each pass shakes for one second at 60 m/s and then slows down, once to a low speed and once to a
// standstill, to show that both bring the node home.
TEST_F(CameraBehaviourTest, ShakeStaysWithinItsRadiusAndGoesHomeAtFullRateOnceTheSpeedDrops) {
  CameraController& camera = StartPlayer();
  const Engine::Transform& shake = *camera.CameraShakeTransform;
  for (const float slow : {10.0f, 0.0f}) {
    float farthest = 0;
    // Driving one frame at a time lets every position be checked, not just the last one.
    for (int i = 0; i < FramesPerSecond; ++i) {
      Drive(camera, {0, 0, 60}, 1);
      const glm::vec3 p = shake.LocalPosition();
      EXPECT_LE(std::abs(p.x), 0.08f + 1e-5f);
      EXPECT_LE(std::abs(p.y), 0.08f + 1e-5f);
      EXPECT_EQ(p.z, 0);
      farthest = std::max(farthest, glm::length(p));
    }
    // Without this check a node that never moved would pass all the limits above.
    EXPECT_GT(farthest, 0.02f) << "it shakes at full speed";
    // At most 0.08·√2 m from home, at 1 m/s: home within 6 frames.
    Drive(camera, {0, 0, slow}, 7);
    // The node covers 0.02 m per frame, so 0.113 m takes six frames and the seventh is spare. The
    // comparison is exact because the return has to land on zero, not merely approach it.
    EXPECT_EQ(shake.LocalPosition(), glm::vec3(0)) << slow;
  }
}

// Volume is (speed - 20) / 80 held within 0 and 1, so 40 gives 0.25 and 60 gives 0.5. Pitch runs
// with it from 0.4 up to 1.5. The last case drops from full volume back to silence.
TEST_F(CameraBehaviourTest, WindRisesWithSpeedBetweenItsStartAndFullSpeeds) {
  CameraController& camera = StartPlayer();
  const Engine::AudioSource& wind = *camera.SpeedWindSource;
  struct Case { float Speed; float Volume; };
  for (const Case c : {Case{10, 0}, Case{20, 0}, Case{40, 0.25f}, Case{60, 0.5f}, Case{100, 1}, Case{150, 1},
                       Case{5, 0}}) {
    Drive(camera, {0, 0, c.Speed}, 3);
    EXPECT_NEAR(wind.Volume, c.Volume, 0.01f) << c.Speed;
    EXPECT_NEAR(wind.Pitch, 0.4f + c.Volume * 1.1f, 0.015f) << c.Speed;
  }
}

// ---- LookAtTransform ----

class CameraLookAtTest : public TorvanTest::SceneTest {};

TEST_F(CameraLookAtTest, TheNodeFacesItsTargetInItsParentsAxesThenTurnsByTheOffset) {
  Engine::SceneObject& parent = GetScene().CreateObject("Dash");
  // The parent is turned by 90° so that a world rotation written as a local one would aim the
  // needle wrongly.
  parent.GetTransform().SetPositionAndRotation({1, 2, 3}, Engine::Euler(0, 90, 0));
  Engine::SceneObject& needle = GetScene().CreateObject("Needle");
  needle.GetTransform().SetParent(&parent.GetTransform(), false);
  needle.GetTransform().SetLocalPosition({0, 0.5f, 0});
  Engine::SceneObject& target = GetScene().CreateObject("Target");
  auto* look = needle.AddComponent<Torvan::LookAtTransform>();
  look->TargetTransform = &target.GetTransform();
  struct Case { glm::vec3 Target; glm::vec3 Offset; float OffsetYaw; };
  // The needle stands at (1, 2.5, 3) in the world. The last target is 7 m away along x and its
  // offset raises the aim point by 5 m, which makes the direction (7, 5, 0) before normalizing.
  for (const Case c : {Case{{1, 2.5f, 10}, {0, 0, 0}, 0}, Case{{-4, 6, 3}, {0, 0, 0}, 0},
                       Case{{1, 2.5f, 10}, {0, 0, 0}, 90}, Case{{8, 2.5f, 3}, {0, 5, 0}, 0}}) {
    target.GetTransform().SetPosition(c.Target);
    look->LocalPositionOffset = c.Offset;
    look->RotationOffset = {0, c.OffsetYaw, 0};
    RunFrames(1);
    // The position offset is turned by the parent's rotation before it is added, so it is given in
    // the parent's axes.
    const glm::vec3 aim = glm::normalize(c.Target - needle.GetTransform().Position() +
                                         parent.GetTransform().TransformDirection(c.Offset));
    // The offset comes after the aim: undoing it leaves a node that faces the aim point upright.
    const glm::quat aimed = needle.GetTransform().Rotation() * glm::inverse(Engine::Euler(look->RotationOffset));
    EXPECT_LT(Engine::Angle(aimed * Engine::Forward, aim), 0.05f) << c.Target.x << "," << c.Target.y << "," << c.Target.z;
    EXPECT_NEAR((aimed * Engine::Right).y, 0, 1e-4f) << "no roll";
    // The yaw offset turns the node away from the aim by its own size: 90° in the third case, 0 in
    // the others.
    EXPECT_NEAR(Engine::Angle(needle.GetTransform().Forward(), aim), std::abs(c.OffsetYaw), 0.05f);
  }
  // Without a target the node keeps its last aim.
  const glm::quat last = needle.GetTransform().LocalRotation();
  // The frame after this gives the component a chance to run without a target; it must neither
  // reset nor change the rotation.
  look->TargetTransform = nullptr;
  RunFrames(1);
  EXPECT_EQ(needle.GetTransform().LocalRotation(), last);
}

}  // namespace
