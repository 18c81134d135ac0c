// The sports bike as a rider feels it: pulling away, leaning through a bend, holding its line,
// wheelies, flips, crashes and getting back on.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "BikeFixture.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Collider.h"
#include "vehicles/BikeRider.h"
#include "vehicles/Wheel.h"

using Torvan::BikeController;

namespace {

// Rides the sports bike on scripted input and checks what its physics does, from launch and
// cornering to crash and reverse. A test spawns the bike, sets throttle, brake, steering or rider
// pitch, then steps the simulation while a lambda or loop gathers extremes to check at the end.
// Many tests also read InCrash, because a crash blocks control and the other readings would lose
// their meaning. Tests that loop over several cases call FreshBike before spawning again, which
// restarts the runtime, so no bike reference may be kept across cases.
constexpr float Gravity = 9.81f;

class BikeScenarioTest : public TorvanTest::BikeTest {};

TEST_F(BikeScenarioTest, PullsAwayTo100KphUprightWithTheFrontWheelDown) {
  BikeController& bike = SpawnBike();
  float worstLean = 0;
  int frontUp = 0;
  Rider().Set(1, 0);
  // RunUntil calls the lambda before each step, so it samples as well as decides when to stop. If
  // 100 km/h is never reached, about 15 comes back and fails the upper bound below.
  const float taken = RunUntil(15, [&] {
    worstLean = std::max(worstLean, std::abs(bike.LeanAngle()));
    frontUp += bike.FrontWheel()->IsGrounded() ? 0 : 1;
    return ForwardKph(bike) >= 100;
  });
  EXPECT_LT(taken, 8.0f) << "a sports bike is quicker than that";
  EXPECT_GT(taken, 3.0f) << "faster than the tyres could pull";
  EXPECT_LT(worstLean, 2.0f);
  EXPECT_LT(frontUp, 5) << "no wheelie with the rider's weight in the middle";
  EXPECT_FALSE(bike.InCrash());
}

struct BendCase {
  float Steering;  // -1..1, to the right when positive
  float Kph;
};

class BikeBendTest : public BikeScenarioTest, public testing::WithParamInterface<BendCase> {};

TEST_P(BikeBendTest, HoldsASteadyLeanNearTheOneTheBendCallsFor) {
  const BendCase bend = GetParam();
  BikeController& bike = SpawnBikeOnPad();
  RideTo(bike, bend.Kph, 15);
  float leanSum = 0, idealSum = 0, leanMin = 90, leanMax = -90;
  int samples = 0;
  for (int step = 0; step < 400; ++step) {
    const float error = bend.Kph - ForwardKph(bike);
    // Throttle follows the speed error: 0.3 on target, full from 3.5 km/h too slow, closed from
    // 1.5 km/h too fast. The brake joins only beyond 3 km/h too fast, so the two never work
    // against each other.
    Rider().Set(std::clamp(0.3f + 0.2f * error, 0.0f, 1.0f), error < -3 ? 0.3f : 0.0f, bend.Steering);
    RunFrames(1);
    // The first 250 steps let the bike settle into the bend; only the last 150 are measured, so
    // the entry does not widen the spread.
    if (step < 250) continue;
    // The bend's radius is the speed over the yaw rate: tan(lean) = v² / (g r) = v ω / g.
    const float ideal = glm::degrees(std::atan(bike.CurrentSpeed() * std::abs(bike.RB()->AngularVelocity().y) / Gravity));
    // The sign is dropped here as in the ideal, so left and right bends compare alike. At 40 km/h
    // (11.1 m/s) and 0.5 rad/s the ideal is atan(11.1 * 0.5 / 9.81), about 29.5 degrees.
    const float lean = std::abs(bike.LeanAngle());
    leanSum += lean;
    idealSum += ideal;
    leanMin = std::min(leanMin, lean);
    leanMax = std::max(leanMax, lean);
    ++samples;
  }
  ASSERT_FALSE(bike.InCrash());
  // A lean to the right has a negative angle, so the product is negative on either side: steering
  // -1 needs a positive angle.
  EXPECT_LT(bike.LeanAngle() * bend.Steering, 0) << "it leans into the turn";
  EXPECT_NEAR(leanSum / static_cast<float>(samples), idealSum / static_cast<float>(samples), 10.0f);
  EXPECT_LT(leanMax - leanMin, 2.0f) << "a steady lean, not a weave";
}

INSTANTIATE_TEST_SUITE_P(Bends, BikeBendTest,
                         testing::Values(BendCase{0.2f, 40}, BendCase{0.2f, 70}, BendCase{0.5f, 40}, BendCase{-1.0f, 40}, BendCase{1.0f, 60}, BendCase{0.5f, 90}));

TEST_F(BikeScenarioTest, StaysUprightOnAStraightForThirtySecondsWithNoInput) {
  BikeController& bike = SpawnBike();
  RideTo(bike, 60, 10);
  Rider().Set(0, 0);
  float worstLean = 0;
  // The lambda only samples; returning false makes the run last the full 30 seconds.
  RunUntil(30, [&] {
    worstLean = std::max(worstLean, std::abs(bike.LeanAngle()));
    return false;
  });
  EXPECT_LT(worstLean, 1.0f);
  EXPECT_FALSE(bike.InCrash());
  EXPECT_TRUE(bike.VehicleIsGrounded());
  EXPECT_LT(std::abs(bike.GetTransform().Position().x), 2.0f) << "it kept its line";
}

TEST_F(BikeScenarioTest, WheeliesUnderFullThrottleInFirstOnlyWithTheRiderBack) {
  struct Case {
    float Pitch;
    bool Wheelie;
  };
  for (const Case c : {Case{-1, true}, Case{0, false}, Case{1, false}}) {
    SCOPED_TRACE(c.Pitch);
    FreshBike();
    BikeController& bike = SpawnBike();
    Rider().Set(1, 0);
    Rider().PitchInput = c.Pitch;
    float nose = 0;
    bool frontUpRearDown = false;
    RunUntil(2.5f, [&] {
      nose = std::max(nose, PitchUp(bike));
      // Latched, so one step with the front up and the rear down is enough, and the cases without
      // a wheelie may not have even one. A hop with both wheels off the ground does not count.
      frontUpRearDown = frontUpRearDown || (!bike.FrontWheel()->IsGrounded() && bike.RearWheel()->IsGrounded());
      return nose > 15;
    });
    EXPECT_EQ(bike.CurrentGear(), 1);
    EXPECT_EQ(frontUpRearDown, c.Wheelie);
    if (c.Wheelie) EXPECT_GT(nose, 15.0f);
    else EXPECT_LT(nose, 5.0f);
  }
}

TEST_F(BikeScenarioTest, TheRiderRotatesTheBikeInTheAirByPitch) {
  struct Case {
    float Pitch;
    float MinNoseChange, MaxNoseChange;  // degrees over 1.2 s of flight
  };
  for (const Case c : {Case{1, -90, -20}, Case{0, -5, 5}, Case{-1, 20, 90}}) {
    SCOPED_TRACE(c.Pitch);
    FreshBike();
    BikeController& bike = SpawnBike();
    // Height for the whole flight: ignoring drag, after 1.2 s the bike is 0.5 * 9.81 * 1.44 - 3 *
    // 1.2, about 3.5 m, below its launch point, with some 11.5 m of air left.
    bike.RB()->SetPosition(bike.RB()->Position() + glm::vec3(0, 15, 0));
    bike.RB()->SetVelocity({0, 3, 8});  // a change of 8.5 m/s: a launch, not a crash
    Rider().PitchInput = c.Pitch;
    RunFrames(1);
    const float before = PitchUp(bike);
    RunSeconds(1.2f);
    ASSERT_FALSE(bike.VehicleIsGrounded());
    ASSERT_FALSE(bike.InCrash());
    const float change = PitchUp(bike) - before;
    EXPECT_GT(change, c.MinNoseChange);
    EXPECT_LT(change, c.MaxNoseChange);
  }
}

TEST_F(BikeScenarioTest, FullBrakesStraightOutOfAWeaveStopWithoutASpin) {
  // The bench's cycle: three seconds of full throttle weaving, then the brake hard on.
  for (const float steering : {0.3f, -0.3f, 0.0f}) {
    SCOPED_TRACE(steering);
    FreshBike();
    BikeController& bike = SpawnBikeOnPad();
    for (const float weave : {steering, -steering, steering}) {
      Rider().Set(1, 0, weave);
      RunSeconds(1);
    }
    // Read after the last weave and before braking, so the turning done while weaving is not
    // counted as a spin.
    const glm::vec3 heading = bike.GetTransform().Forward();
    Rider().Set(0, 1);
    float worstYaw = 0;
    RunUntil(6, [&] {
      worstYaw = std::max(worstYaw, std::abs(bike.RB()->AngularVelocity().y));
      // Ends the run before standstill, where a brake still held would go on to select reverse.
      return ForwardKph(bike) < 1;
    });
    EXPECT_FALSE(bike.InCrash());
    EXPECT_LT(worstYaw, 0.6f) << "rad/s";
    EXPECT_LT(Engine::Angle(heading, bike.GetTransform().Forward()), 20.0f) << "it stopped facing the way it went";
  }
}

class BikeCrashTest : public BikeScenarioTest {
 protected:
  /// A concrete wall across the strip `distance` m ahead of the bike.
  void AddWall(float distance) {
    Engine::SceneObject& wall = GetScene().CreateObject("Wall");
    // Centred 1 m up and 2 m tall, the wall stands on the strip. It is 1 m thick, so its near face
    // is at 59.5 m for a distance of 60.
    wall.GetTransform().SetPosition({0, 1, distance});
    wall.AddComponent<Engine::BoxCollider>()->Size = {20, 2, 1};
  }
};

TEST_F(BikeCrashTest, AWallThrowsTheRiderOffOnceAndAResetPutsBothBack) {
  BikeController& bike = SpawnBike();
  AddWall(60);
  auto* rider = bike.GetComponent<Torvan::BikeRider>();
  ASSERT_NE(rider, nullptr);
  Engine::SceneObject* ragdoll = rider->RagdollRider.Get();
  ASSERT_NE(ragdoll, nullptr);
  int crashes = 0;
  bike.OnCrashAction.Add([&] { ++crashes; });
  RideTo(bike, 50, 10);
  Rider().Set(0.4f, 0);
  RunUntil(8, [&] { return bike.InCrash(); });
  ASSERT_TRUE(bike.InCrash());
  EXPECT_TRUE(bike.BlockControl());
  EXPECT_TRUE(rider->Thrown());
  EXPECT_TRUE(ragdoll->ActiveSelf());
  EXPECT_FALSE(rider->SeatedRider->ActiveSelf());
  RunSeconds(3);
  EXPECT_EQ(crashes, 1) << "once until reset";
  // Up().y is the cosine of the tilt, so a difference above 0.3 means more than about 45 degrees
  // from upright.
  EXPECT_GT(std::abs(bike.GetTransform().Up().y - 1), 0.3f) << "without lean control the bike falls over";
  EXPECT_EQ(ragdoll->GetTransform().Parent(), nullptr) << "the rider left the bike";

  // No frame runs before the next checks, so the reset must clear the crash and swap the riders
  // back within the call itself.
  bike.ResetVehicle();
  EXPECT_FALSE(bike.InCrash());
  EXPECT_FALSE(bike.BlockControl());
  EXPECT_FALSE(rider->Thrown());
  EXPECT_FALSE(ragdoll->ActiveSelf());
  EXPECT_EQ(ragdoll->GetTransform().Parent(), &bike.GetTransform());
  EXPECT_TRUE(rider->SeatedRider->ActiveSelf());
  // Back on its wheels, it rides away from the wall again.
  Rider().Set(0, 0);
  RunSeconds(2);
  EXPECT_FALSE(bike.InCrash()) << "landing from the reset is no crash";
  EXPECT_LT(std::abs(bike.LeanAngle()), 2.0f);
  EXPECT_EQ(crashes, 1);
}

TEST_F(BikeCrashTest, RollingBackFastCrashesOnTheGroundButNotInTheAir) {
  struct Case {
    float BackSpeed;  // m/s
    float Height;     // m above the strip
    bool Crash;
  };
  // The first two cases bracket the speed limit, which lies between 4 and 6 m/s; the third repeats
  // the higher speed off the ground.
  for (const Case c : {Case{6, 0, true}, Case{4, 0, false}, Case{6, 20, false}}) {
    SCOPED_TRACE(testing::Message() << c.BackSpeed << " m/s at " << c.Height << " m");
    FreshBike();
    BikeController& bike = SpawnBike();
    bike.RB()->SetPosition(bike.RB()->Position() + glm::vec3(0, c.Height, 0));
    RunFrames(1);
    // Built up over a few steps, so no single step's change counts as a hit.
    for (int step = 0; step < 30 && !bike.InCrash(); ++step) {
      // Reaches 6 m/s on the 24th step and 4 m/s on the 16th, then holds it for the rest of the
      // 30.
      const float speed = std::min(c.BackSpeed, 0.25f * static_cast<float>(step + 1));
      const glm::vec3 velocity = bike.RB()->Velocity();
      // In the air the vertical speed is zeroed every step, so the bike hovers instead of falling
      // to the strip.
      bike.RB()->SetVelocity(glm::vec3(velocity.x, c.Height > 0 ? 0.0f : velocity.y, -speed));
      RunFrames(1);
    }
    EXPECT_EQ(bike.InCrash(), c.Crash);
  }
}

TEST_F(BikeScenarioTest, InReverseTheRidersFeetWalkItBackAtThreeMetresASecond) {
  BikeController& bike = SpawnBike();
  Rider().Set(0, 1);
  RunUntil(1, [&] { return bike.CurrentGear() == -1; });
  ASSERT_EQ(bike.CurrentGear(), -1);
  RunSeconds(0.6f);
  // ForwardKph is negative when rolling back, so -10.8 km/h becomes 3 m/s.
  EXPECT_NEAR(-ForwardKph(bike) / 3.6f, 3.0f, 0.3f);
  RunSeconds(2);
  EXPECT_NEAR(-ForwardKph(bike) / 3.6f, 3.0f, 0.3f) << "and holds it";
  EXPECT_FALSE(bike.InCrash());
}

}  // namespace
