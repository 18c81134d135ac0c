/*
 * Checks the wheel in two layers. The arithmetic tests call static functions with plain numbers,
 * without a scene. The chassis tests then run those rules inside the simulation: ground detection
 * and a floor are set up first, the chassis is dropped from just above and left to settle, and the
 * test then changes controls, velocity or damage and reads both the wheel and its collider.
 * Control calls are visible at once on the wheel, while braking reaches the collider over fixed
 * steps. The last two tests load whole scenes to check that the ground under a tyre decides its
 * grip.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/MeshRenderer.h"
#include "VehicleFixture.h"
#include "vehicles/TerrainGroundEntity.h"

using Torvan::Wheel;

namespace {

// ---- the arithmetic of a step ----

TEST(WheelArithmeticTest, SideGripFallsFromFullAtTheForwardPeakTo30PercentAtTwiceIt) {
  // Between 1 and 2 the factor falls in a straight line: at 1.5 it is 1 - 0.5 * 0.7 = 0.65.
  // Outside that range it is held at 1 or 0.3.
  const struct {
    float ForwardSlipNormalized, Factor;
  } cases[] = {{0, 1}, {1, 1}, {1.5f, 0.65f}, {2, 0.3f}, {3, 0.3f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(Wheel::SidewaysStiffnessFactor(c.ForwardSlipNormalized), c.Factor, 1e-6f) << c.ForwardSlipNormalized;
  }
}

TEST(WheelArithmeticTest, BrakesBuildUpByTheirShareOfTheGapAndReleaseAtOnce) {
  // The share is speed times time step, 2 * 0.02 = 0.04: from 960 the gap is 40, so the next value
  // is 961.6. At speed 100 the share would be 2 and is capped at 1, which prevents overshoot. A
  // lower wanted torque is taken over at once, even when it is not zero.
  const struct {
    float Wanted, Current, Speed, Dt, Next;
  } cases[] = {
      {1000, 0, 2, 0.02f, 40},     // 4 % of the gap per 0.02 s step
      {1000, 960, 2, 0.02f, 961.6f},
      {1000, 0, 100, 0.02f, 1000},  // the share is capped at the whole gap
      {0, 800, 2, 0.02f, 0},        // release: in one step
      {300, 800, 2, 0.02f, 300},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Wheel::NextBrakeTorque(c.Wanted, c.Current, c.Speed, c.Dt), c.Next, 1e-3f) << c.Wanted << " " << c.Current;
  }
}

TEST(WheelArithmeticTest, TyresWarmToFullInTenSecondsAndCoolBackInTen) {
  float temperature = 0;
  // 500 steps of 0.02 s make ten seconds, so one step moves the temperature by 0.002. Rounding
  // adds up over the loop, hence the tolerance; the extra step afterwards must land exactly on the
  // target.
  for (int step = 0; step < 500; ++step) temperature = Wheel::NextTemperature(temperature, 1, 0.02f);
  EXPECT_NEAR(temperature, 1.0f, 1e-4f);
  EXPECT_EQ(Wheel::NextTemperature(temperature, 1, 0.02f), 1.0f) << "lands on the target, never beyond";
  // Starts the cooling from an exact 1, so that it doesn't depend on the heating loop.
  temperature = 1;
  for (int step = 0; step < 500; ++step) temperature = Wheel::NextTemperature(temperature, 0, 0.02f);
  EXPECT_NEAR(temperature, 0.0f, 1e-4f);
  EXPECT_EQ(Wheel::NextTemperature(temperature, 0, 0.02f), 0.0f);
}

TEST(WheelArithmeticTest, SuspensionPositionRunsFromExtendedToCompressed) {
  // With the centre at 0, a wheel 0.15 below it on 0.3 of travel gives (-0.15 + 0.3) / 0.3 = 0.5.
  // Positions beyond the travel are clamped to 0 or 1, and a travel of zero gives 0 instead of a
  // division by zero.
  const struct {
    float LocalY, Center, Distance, Position;
  } cases[] = {{-0.3f, 0, 0.3f, 0}, {-0.15f, 0, 0.3f, 0.5f}, {0, 0, 0.3f, 1},
               {-1, 0, 0.3f, 0},    {0.5f, 0, 0.3f, 1},     {-0.1f, 0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(Wheel::SuspensionPosition(c.LocalY, c.Center, c.Distance), c.Position, 1e-6f) << c.LocalY;
  }
}

// ---- a wheel on the test chassis ----

class WheelTest : public TorvanTest::VehicleTest {
 protected:
  // The stiffness goes to the floor's own ground while the default ground keeps 1, so a test that
  // reads another value knows it came from the floor. The second of simulation lets the suspension
  // settle.
  Torvan::VehicleController& ChassisOnFloor(float groundStiffness = 1) {
    AddGroundDetection();
    AddFloor(Ground("Asphalt", groundStiffness));
    Torvan::VehicleController& car = SpawnChassis({0, 0.05f, 0});
    RunSeconds(1);
    return car;
  }
};

// The wheel takes only itself off the object: the collider beside it has to survive.
TEST_F(WheelTest, WithoutAVehicleItLogsAndRemovesItself) {
  Engine::SceneObject& loose = GetScene().CreateObject("Loose");
  loose.AddComponent<Engine::WheelCollider>();
  loose.AddComponent<Wheel>();
  RunFrames(1);
  EXPECT_EQ(_Log.ErrorCountContaining("[Wheel] Parents without CarController"), 1u);
  EXPECT_EQ(loose.GetComponent<Wheel>(), nullptr);
  EXPECT_NE(loose.GetComponent<Engine::WheelCollider>(), nullptr);
}

TEST_F(WheelTest, InTheAirSlipsAndSuspensionAreZeroTheGroundIsTheDefaultAndTheTyreCools) {
  auto& detection = AddGroundDetection();
  AddFloor(Ground("Ice", 0.05f));
  Torvan::VehicleController& car = SpawnChassis({0, 0.05f, 0});
  RunSeconds(0.5f);
  // Slide sideways on ice: the tyres warm at 0.1 per second.
  car.RB()->SetVelocity({15, 0, 0});
  // At 0.1 per second this one second of sliding gives 0.1. The low grip of the ice matters, since
  // the car must still be slipping at the end for the tyres to have warmed throughout.
  RunSeconds(1);
  Wheel& wheel = *car.Wheels[0];
  ASSERT_TRUE(wheel.HasSideSlip());
  EXPECT_EQ(wheel.CurrentGroundConfig()->Caption, "Ice");
  EXPECT_NEAR(wheel.WheelTemperature(), 0.1f, 0.01f);
  const float warm = wheel.WheelTemperature();

  // From 50 m up, half a second of falling covers little more than a metre, so the wheels are
  // still in the air when they are read. The same half second cools the tyres by 0.05.
  car.RB()->SetPosition(car.RB()->Position() + glm::vec3(0, 50, 0));
  car.RB()->SetVelocity({0, 0, 0});
  RunSeconds(0.5f);
  for (Wheel* w : WheelsOf(car)) {
    EXPECT_FALSE(w->IsGrounded());
    EXPECT_EQ(w->CurrentForwardSlip(), 0);
    EXPECT_EQ(w->CurrentSidewaysSlip(), 0);
    EXPECT_EQ(w->SlipNormalized(), 0);
    EXPECT_EQ(w->SuspensionPos(), 0);
    EXPECT_EQ(w->PrevSuspensionPos(), 0);
    EXPECT_EQ(w->SuspensionPosDiff(), 0);
    // Compares the pointers, so a different ground with equal values would not pass.
    EXPECT_EQ(w->CurrentGroundConfig(), detection.DefaultGroundConfig);
    EXPECT_NEAR(w->WheelTemperature(), warm - 0.05f, 0.005f);
  }
  EXPECT_FALSE(car.VehicleIsGrounded());
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(WheelTest, TheGroundsGripIsWrittenToBothFrictionCurves) {
  Torvan::VehicleController& car = ChassisOnFloor(0.6f);
  for (Wheel* w : WheelsOf(car)) {
    ASSERT_TRUE(w->IsGrounded());
    EXPECT_FLOAT_EQ(w->GroundStiffness(), 0.6f);
    EXPECT_FLOAT_EQ(w->WheelCollider()->ForwardFriction.Stiffness, 0.6f);
    // At rest the forward slip is below the extremum: full side grip.
    EXPECT_FLOAT_EQ(w->WheelCollider()->SidewaysFriction.Stiffness, 0.6f);
    // Strictly between the ends of the travel: the springs carry the car without hanging out or
    // bottoming.
    EXPECT_GT(w->SuspensionPos(), 0.1f);
    EXPECT_LT(w->SuspensionPos(), 0.9f);
  }
}

TEST_F(WheelTest, ControlsActOnlyOnTheWheelsTheyAreFor) {
  Torvan::VehicleController& car = ChassisOnFloor();
  Wheel& front = *car.Wheels[0];  // steers, not driven
  Wheel& rear = *car.Wheels[2];   // driven, hand brake, not steering
  front.SetMotorTorque(300);
  rear.SetMotorTorque(300);
  EXPECT_EQ(front.WheelCollider()->MotorTorque(), 0);
  EXPECT_EQ(rear.WheelCollider()->MotorTorque(), 300);
  // The second argument forces the torque through on a wheel that is not driven.
  front.SetMotorTorque(120, true);
  EXPECT_EQ(front.WheelCollider()->MotorTorque(), 120);

  // The steer percentage scales the angle and may reverse it: 30 * -0.5 = -15.
  front.SteerPercent = -0.5f;
  front.SetSteerAngle(30);
  rear.SetSteerAngle(30);
  EXPECT_FLOAT_EQ(front.WheelCollider()->SteerAngle(), -15);
  EXPECT_EQ(rear.WheelCollider()->SteerAngle(), 0);

  // Both calls write the same wanted torque, so releasing the hand brake also cancels the foot
  // brake set just before. No step runs here; these values are the wheel's demand, not yet the
  // collider's torque.
  rear.SetBrakeTorque(1);
  rear.SetHandBrake(false);
  EXPECT_EQ(rear.CurrentBrakeTorque(), 0) << "the later call wins";
  front.SetHandBrake(true);
  EXPECT_EQ(front.CurrentBrakeTorque(), 0) << "not a hand-brake wheel";
  rear.SetHandBrake(true);
  EXPECT_EQ(rear.CurrentBrakeTorque(), rear.MaxBrakeTorque);
}

TEST_F(WheelTest, TheColliderBrakeBuildsUpPerStepAndReleasesInOne) {
  Torvan::VehicleController& car = ChassisOnFloor();
  Wheel& wheel = *car.Wheels[0];
  wheel.SetBrakeTorque(1);
  RuntimeRef().FixedStep();
  EXPECT_NEAR(wheel.WheelCollider()->BrakeTorque(), wheel.MaxBrakeTorque * 0.04f, 1e-2f);
  RuntimeRef().FixedStep();
  // Each step closes 4 % of the remaining gap, so after two steps 0.96 * 0.96 = 0.9216 of it is
  // left and 7.84 % of the maximum is applied.
  EXPECT_NEAR(wheel.WheelCollider()->BrakeTorque(), wheel.MaxBrakeTorque * (1 - 0.96f * 0.96f), 1e-2f);
  wheel.SetBrakeTorque(0);
  RuntimeRef().FixedStep();
  EXPECT_EQ(wheel.WheelCollider()->BrakeTorque(), 0);
}

TEST_F(WheelTest, TwoHalfHitsTiltTheViewByTheMaximumAndTheSecondTearsTheWheelOff) {
  Torvan::VehicleController& car = ChassisOnFloor();
  Wheel& wheel = *car.Wheels[1];
  // The damage tilt is applied to the view's first child, not to the view itself, so that child is
  // what gets compared.
  Engine::Transform& tyre = *wheel.WheelView->GetChild(0);
  const glm::quat before = tyre.LocalRotation();
  wheel.SetDamage(wheel.InitHealth() / 2);
  EXPECT_FALSE(wheel.IsDead());
  EXPECT_TRUE(wheel.Enabled());
  // The two halves add up to the initial health, so this hit both completes the tilt and kills the
  // wheel.
  wheel.SetDamage(wheel.InitHealth() / 2);
  EXPECT_NEAR(Engine::Angle(before, tyre.LocalRotation()), wheel.MaxVisualDamageAngle, 1e-3f);
  // The tyre's up axis must not move, which shows that the whole angle is a turn about up.
  EXPECT_NEAR(Engine::Angle(tyre.LocalRotation() * Engine::Up, before * Engine::Up), 0, 1e-3f) << "tilted about up";

  EXPECT_TRUE(wheel.IsDead());
  EXPECT_FALSE(wheel.Enabled());
  EXPECT_FALSE(wheel.WheelCollider()->Enabled());
  EXPECT_FALSE(wheel.IsGrounded());
  EXPECT_EQ(wheel.GetHit().HitCollider, nullptr);
  Engine::Transform& view = *wheel.WheelView;
  EXPECT_EQ(view.Parent(), nullptr);
  auto* body = view.GetSceneObject().GetComponent<Engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  // The loose body takes over the collider's mass, which stays readable although the collider is
  // now disabled.
  EXPECT_FLOAT_EQ(body->Mass, wheel.WheelCollider()->Mass);
  EXPECT_TRUE(view.GetComponentInChildren<Engine::MeshCollider>(true)->Enabled());

  const float viewHeight = view.Position().y;
  RunSeconds(1);
  EXPECT_LT(view.Position().y, viewHeight) << "falls";
  EXPECT_GT(view.Position().y, -0.1f) << "onto the floor";
  EXPECT_TRUE(car.VehicleIsGrounded()) << "the other wheels still stand";

  // A reset restores the state of living wheels, but must not enable this one or attach its view
  // again.
  car.ResetVehicle();
  RunFrames(2);
  EXPECT_TRUE(wheel.IsDead());
  EXPECT_FALSE(wheel.Enabled());
  EXPECT_EQ(view.Parent(), nullptr) << "a reset leaves a dead wheel off";
}

TEST_F(WheelTest, AResetClearsSlipsAndReturnsToTheDefaultGround) {
  auto& detection = AddGroundDetection();
  AddFloor(Ground("Ice", 0.05f));
  Torvan::VehicleController& car = SpawnChassis({0, 0.05f, 0});
  RunSeconds(0.5f);
  car.RB()->SetVelocity({15, 0, 0});
  RunSeconds(0.5f);
  Wheel& wheel = *car.Wheels[0];
  // Makes sure there is a slip to clear; otherwise the zeros below would prove nothing.
  ASSERT_GT(wheel.CurrentSidewaysSlip(), 0);
  car.ResetVehicle();
  // Read without a step in between, so the reset itself must have cleared the values. Grip goes
  // from the ice's 0.05 back to the default 1.
  EXPECT_EQ(wheel.CurrentForwardSlip(), 0);
  EXPECT_EQ(wheel.CurrentSidewaysSlip(), 0);
  EXPECT_EQ(wheel.SlipNormalized(), 0);
  EXPECT_EQ(wheel.CurrentGroundConfig(), detection.DefaultGroundConfig);
  EXPECT_FLOAT_EQ(wheel.GroundStiffness(), 1) << "the default ground's grip";
}

TEST_F(WheelTest, TheVisibleWheelFollowsTheColliderWhileSomeoneSeesTheCar) {
  Engine::SceneObject& eye = GetScene().CreateObject("Camera");
  eye.GetTransform().SetPosition({6, 2, -8});
  eye.GetTransform().LookAt({0, 0.5f, 0});
  eye.AddComponent<Engine::Camera>();
  Torvan::VehicleController& car = ChassisOnFloor();
  // The view follows the collider only while the car is seen, so the pose checks depend on this.
  ASSERT_TRUE(car.VehicleIsVisible());
  Wheel& wheel = *car.Wheels[0];
  glm::vec3 pose;
  glm::quat rotation;
  wheel.WheelCollider()->GetWorldPose(pose, rotation);
  EXPECT_NEAR(glm::distance(wheel.WheelView->Position(), pose), 0, 0.01f);
  wheel.SetSteerAngle(20);
  // Gives the new steering angle time to pass from the collider to the view.
  RunFrames(3);
  // Spin turns about the axle and camber is a fraction of a degree: the axle shows the steering.
  EXPECT_NEAR(Engine::Angle(wheel.WheelView->Right(), car.GetTransform().Right()), 20, 1.0f);
}

TEST_F(WheelTest, TheChassisRollsFromAsphaltOntoGrassAndItsWheelsTakeTheGrassGrip) {
  ASSERT_TRUE(RuntimeRef().LoadScene("painted"));
  auto* terrain = GetScene().FindObjectOfType<Torvan::TerrainGroundEntity>();
  auto* car = GetScene().FindObjectOfType<Torvan::VehicleController>();
  ASSERT_TRUE(terrain && car);
  const Torvan::GroundConfigPtr& asphalt = terrain->GroundConfigsDictionary().at(0);
  const Torvan::GroundConfigPtr& grass = terrain->GroundConfigsDictionary().at(1);
  RunSeconds(0.5f);
  for (Wheel* w : WheelsOf(*car)) EXPECT_EQ(w->CurrentGroundConfig(), asphalt);

  // It faces downhill towards the grass: the front wheels get there first.
  std::vector<int> stepOnGrass(4, -1);
  // Stops once no entry is -1, or after 300 frames if a wheel never arrives, which the check after
  // the loop then reports.
  for (int step = 0; step < 300 && std::count(stepOnGrass.begin(), stepOnGrass.end(), -1) > 0; ++step) {
    RunFrames(1);
    for (std::size_t i = 0; i < 4; ++i) {
      // Keeps the first frame on grass; later frames don't overwrite it.
      if (stepOnGrass[i] < 0 && car->Wheels[i]->CurrentGroundConfig() == grass) stepOnGrass[i] = step;
    }
  }
  for (int step : stepOnGrass) ASSERT_GE(step, 0);
  // The slower front wheel must still beat the faster rear one.
  EXPECT_LT(std::max(stepOnGrass[0], stepOnGrass[1]), std::min(stepOnGrass[2], stepOnGrass[3]));
  for (Wheel* w : WheelsOf(*car)) {
    EXPECT_FLOAT_EQ(w->GroundStiffness(), 0.6f);
    EXPECT_FLOAT_EQ(w->WheelCollider()->ForwardFriction.Stiffness, 0.6f);
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(WheelTest, TheFreeDriveGrassTilesGiveTheGrassGripNotTheAsphalts) {
  ASSERT_TRUE(RuntimeRef().LoadScene("freedrive"));
  Engine::SceneObject* ground = GetScene().Find("Ground");
  ASSERT_NE(ground, nullptr);
  Engine::Transform* grassTile = nullptr;
  int grassTiles = 0;
  for (Engine::Transform* tile : ground->GetTransform().Children()) {
    const auto* renderer = tile->GetComponent<Engine::MeshRenderer>();
    ASSERT_TRUE(renderer && !renderer->Materials.empty() && renderer->Materials[0]);
    const bool grass = renderer->Materials[0]->Name == "materials/ground_grass";
    const Torvan::IGroundEntity* entity = Torvan::GroundDetection::GetGroundEntity(tile->GetSceneObject());
    // A tile without a ground entity, or whose entity yields no config, falls back to the default
    // ground, so both cases are compared by the stiffness that results.
    const Torvan::GroundConfigPtr config = entity ? entity->GetGroundConfig(tile->Position()) : nullptr;
    const float stiffness = config ? config->WheelStiffness : Torvan::GroundDetection::GetDefaultGroundConfig()->WheelStiffness;
    // Checks both directions: grass tiles must have reduced grip, and the other tiles must not.
    EXPECT_EQ(stiffness < 1, grass) << "tile at " << tile->Position().x << ", " << tile->Position().z;
    if (grass) {
      ++grassTiles;
      grassTile = tile;
    }
  }
  // Also guarantees that grassTile was set before it is used below.
  ASSERT_GT(grassTiles, 0);
  Torvan::VehicleController& chassis = SpawnChassis(grassTile->Position() + glm::vec3(0, 0.55f, 0));
  RunSeconds(1);
  for (Wheel* w : WheelsOf(chassis)) {
    ASSERT_NE(w->CurrentGroundConfig(), nullptr);
    EXPECT_EQ(w->CurrentGroundConfig()->Caption, "Grass");
    // The reduced grip must arrive at the collider's friction, not just in the wheel's choice of
    // ground.
    EXPECT_LT(w->WheelCollider()->ForwardFriction.Stiffness, 1.0f);
  }
}

}  // namespace
