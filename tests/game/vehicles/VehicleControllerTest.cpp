/*
 * Checks what a vehicle measures about itself, how it resets, which events it raises and which
 * bodies its wheels ignore. The first test calls the static angle function directly. Most others
 * spawn a small wheelless template written as scratch content, with gravity off unless the test
 * needs a fall, so a velocity set by hand is not disturbed before the next fixed step measures it.
 * The last test needs real wheels and therefore uses the chassis fixture.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/MeshRenderer.h"
#include "VehicleFixture.h"
#include "common/B.h"

using Torvan::VehicleController;

namespace {

TEST(VehicleAngleTest, TheVelocityAngleIsSignedTowardsTheRightAndFlat) {
  const glm::vec3 forward{0, 0, 1};
  // Height is dropped before the angle is taken: {3, 7, 3} is judged as (3, 3) and gives 45. A
  // purely vertical or zero velocity has no horizontal direction left and must give 0, not NaN.
  const struct {
    glm::vec3 Velocity;
    float Angle;
  } cases[] = {{{0, 0, 5}, 0}, {{5, 0, 0}, 90},  {{-5, 0, 0}, -90}, {{-3, 0, 3}, -45},
               {{3, 7, 3}, 45}, {{0, -5, 0}, 0}, {{0, 0, 0}, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(VehicleController::HorizontalAngle(forward, c.Velocity), c.Angle, 1e-3f) << c.Velocity.x << ", " << c.Velocity.z;
  }
  // Straight backwards may come out as 180 or -180, so the sign is left open.
  EXPECT_NEAR(std::abs(VehicleController::HorizontalAngle(forward, {0, 0, -5})), 180, 1e-3f);
  // Flattened, the forward is +X, whose right-hand side is -Z, hence +90.
  EXPECT_NEAR(VehicleController::HorizontalAngle({1, -0.5f, 0}, {0, 0, -2}), 90, 1e-3f) << "a pitched forward is flattened";
}

using VehicleControllerTest = TorvanTest::FloatingVehicleTest;

TEST_F(VehicleControllerTest, CreationSetsTheCentreOfMassFromTheMarker) {
  VehicleController& vehicle = Spawn({0, 5, 0});
  EXPECT_EQ(vehicle.RB(), vehicle.GetComponent<Engine::Rigidbody>());
  // The value is the local position of the template's COM child.
  EXPECT_EQ(vehicle.RB()->CenterOfMass(), glm::vec3(0, -0.2f, 0.3f));
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(VehicleControllerTest, ARotatedVehicleMeasuresAsUprightAndKeepsItsRotation) {
  VehicleController& upright = Spawn({0, 5, 0});
  const glm::quat turned = Engine::Euler(20, 70, 10);
  VehicleController& rotated = Spawn({10, 5, 0}, turned);
  for (VehicleController* v : {&upright, &rotated}) {
    EXPECT_NEAR(v->Size(), 4, 1e-4f);
    EXPECT_NEAR(glm::distance(v->Bounds().Center, glm::vec3(0, 0.5f, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(v->Bounds().Extents, glm::vec3(2, 1, 1)), 0, 1e-4f);
  }
  EXPECT_NEAR(Engine::Angle(rotated.GetTransform().Rotation(), turned), 0, 1e-3f);
}

// The authored template names Top, the smaller box, so the automatic choice of Body could not pass
// for it.
TEST_F(VehicleControllerTest, EmptyBaseViewsBecomeTheLargestRendererAndAuthoredOnesStay) {
  VehicleController& automatic = Spawn({0, 5, 0});
  ASSERT_EQ(automatic.BaseViews.size(), 1u);
  EXPECT_EQ(automatic.BaseViews[0]->GetSceneObject().Name, "Body");
  VehicleController& authored = Spawn({10, 5, 0}, {1, 0, 0, 0}, "authored");
  ASSERT_EQ(authored.BaseViews.size(), 1u);
  EXPECT_EQ(authored.BaseViews[0]->GetSceneObject().Name, "Top");
}

TEST_F(VehicleControllerTest, DirectionAndAngleFollowTheVelocity) {
  VehicleController& vehicle = Spawn({0, 5, 0});
  // Direction stays 0 at 0.9 m/s although the angle is already measured. At 5 m/s an angle of
  // exactly 90 counts as backwards, and a plain fall, with angle 0, as forwards.
  const struct {
    glm::vec3 Velocity;
    int Direction;
    float Angle;
  } cases[] = {
      {{0, 0, 0}, 0, 0},   {{0.9f, 0, 0}, 0, 90},  {{0, 0, -0.9f}, 0, 180}, {{0, 0, 5}, 1, 0},
      {{5, 0, 0}, -1, 90}, {{-3, 0, 3}, 1, -45},   {{0, -5, 0}, 1, 0},
  };
  for (const auto& c : cases) {
    // One vehicle runs through the cases in order, so the angle left by one case must turn up as
    // the previous angle of the next.
    const float previous = vehicle.VelocityAngle();
    Move(vehicle, c.Velocity);
    EXPECT_NEAR(vehicle.CurrentSpeed(), glm::length(c.Velocity), 1e-3f);
    EXPECT_EQ(vehicle.VehicleDirection(), c.Direction) << c.Velocity.x << ", " << c.Velocity.z;
    EXPECT_NEAR(std::abs(vehicle.VelocityAngle()), std::abs(c.Angle), 1e-3f);
    EXPECT_EQ(vehicle.PrevVelocityAngle(), previous);
  }
  Move(vehicle, {0, 0, -5});
  EXPECT_EQ(vehicle.VehicleDirection(), -1) << "straight backwards";
  EXPECT_FALSE(vehicle.VehicleIsGrounded()) << "a vehicle without wheels never is";
}

TEST_F(VehicleControllerTest, SpeedInHourFollowsTheMeasurementSystemOnEveryRead) {
  VehicleController& vehicle = Spawn({0, 5, 0});
  Move(vehicle, {0, 0, 10});
  EXPECT_FLOAT_EQ(vehicle.SpeedInHour(), 36);
  // No step runs between the two reads, so the new unit can only come from converting on read: 10
  // m/s is 36 km/h, and 36 / 1.609344 is 22.369 mph.
  Torvan::B::GameSettings()->EnumMeasurementSystem = Torvan::MeasurementSystem::Mile;
  EXPECT_NEAR(vehicle.SpeedInHour(), 22.369363f, 1e-4f);
}

TEST_F(VehicleControllerTest, VisibilityIsAskedOnTheFirstReadThenAtMostEveryHalfSecond) {
  Engine::SceneObject& eye = GetScene().CreateObject("Camera");
  eye.GetTransform().SetPosition({0, 5, -15});
  eye.AddComponent<Engine::Camera>();
  VehicleController& vehicle = Spawn({0, 5, 0});
  RunFrames(1);
  EXPECT_TRUE(vehicle.VehicleIsVisible());
  // Top stays enabled and in view; the vehicle still has to count as unseen later, because it asks
  // its base views alone.
  vehicle.BaseViews[0]->SetEnabled(false);
  RunFrames(2);
  // Proves that the renderer itself already reports hidden, so the true answer below is the
  // remembered one.
  ASSERT_FALSE(vehicle.BaseViews[0]->IsVisible());
  EXPECT_TRUE(vehicle.VehicleIsVisible()) << "the answer of the last query, within 0.5 s";
  RunSeconds(0.5f);
  EXPECT_FALSE(vehicle.VehicleIsVisible());
}

TEST_F(VehicleControllerTest, AResetPutsARolledVehicleUprightTwoMetresHigherStopped) {
  // Yaw 30 with a roll of 180 lies on its roof; the reset must remove the roll and keep the yaw.
  VehicleController& vehicle = Spawn({3, 5, -2}, Engine::Euler(0, 30, 180));
  RunFrames(1);
  int resets = 0;
  vehicle.ResetVehicleAction.Add([&] { ++resets; });
  vehicle.RB()->SetVelocity({4, 1, 2});
  vehicle.RB()->SetAngularVelocity({1, 2, 3});
  const glm::vec3 before = vehicle.RB()->Position();
  vehicle.ResetVehicle();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(vehicle.RB()->Velocity(), glm::vec3(0));
  EXPECT_EQ(vehicle.RB()->AngularVelocity(), glm::vec3(0));
  EXPECT_NEAR(glm::distance(vehicle.RB()->Position(), before + glm::vec3(0, 2, 0)), 0, 1e-4f);
  EXPECT_NEAR(Engine::Angle(vehicle.RB()->Rotation(), Engine::Euler(0, 30, 0)), 0, 1e-2f);
  // The checks above read the body; this step carries its pose to the transform. Without gravity
  // or velocity the height stays at the raised value.
  RuntimeRef().FixedStep();
  EXPECT_NEAR(Engine::Angle(vehicle.GetTransform().Rotation(), Engine::Euler(0, 30, 0)), 0, 1e-2f);
  EXPECT_NEAR(vehicle.GetTransform().Position().y, before.y + 2, 1e-3f);
}

TEST_F(VehicleControllerTest, CollisionsAreRelayedOnceAtTheStartThenEveryStepOfContact) {
  Engine::SceneObject& floor = GetScene().CreateObject("Floor");
  floor.GetTransform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<Engine::BoxCollider>()->Size = {50, 1, 50};
  // The box starts with its underside 0.5 m above the floor and falls at 3 m/s or more, so it
  // lands within about 0.17 s and gravity holds it in contact for the rest of the second.
  VehicleController& vehicle = Spawn({0, 1, 0}, {1, 0, 0, 0}, "falling");
  int begins = 0;
  int stays = 0;
  vehicle.CollisionAction.Add([&](VehicleController& v, const Engine::Collision& c) {
    ++begins;
    EXPECT_EQ(&v, &vehicle);
    EXPECT_EQ(c.OtherObject.Get(), &floor);
  });
  vehicle.CollisionStayAction.Add([&](VehicleController&, const Engine::Collision&) { ++stays; });
  vehicle.RB()->SetVelocity({0, -3, 0});
  RunSeconds(1);
  EXPECT_EQ(begins, 1);
  EXPECT_GT(stays, 10);
}

using VehicleWheelsTest = TorvanTest::VehicleTest;

TEST_F(VehicleWheelsTest, TheWheelsPassThroughTheVehiclesOwnBodiesAndTheOnesItAddsLater) {
  AddGroundDetection();
  AddFloor();
  VehicleController& vehicle = SpawnChassis({0, 0.05f, 0});
  // The bodies are kinematic and placed away from the chassis, so they neither fall nor push it.
  const auto addBody = [&](const char* name, Engine::Transform* parent) -> Engine::Rigidbody& {
    Engine::SceneObject& object = GetScene().CreateObject(name, parent);
    object.GetTransform().SetPosition({0, 3, -6});
    object.AddComponent<Engine::BoxCollider>()->Size = {1, 0.1f, 1};
    auto* body = object.AddComponent<Engine::Rigidbody>();
    body->IsKinematic = true;
    return *body;
  };
  Engine::Rigidbody& panel = addBody("Panel", &vehicle.GetTransform());
  Engine::Rigidbody& trailer = addBody("Trailer", nullptr);
  // Panel joined the tree after the spawn but before this first step, early enough to be found
  // when the vehicle starts.
  RuntimeRef().FixedStep();
  // Two predicates are used because a state where some wheels ignore the body and others don't
  // must fail both.
  const auto ignoredByAll = [&](const Engine::Rigidbody& body) {
    return std::all_of(vehicle.Wheels.begin(), vehicle.Wheels.end(),
                       [&](const auto& wheel) { return wheel->WheelCollider()->IsIgnoring(body); });
  };
  const auto ignoredByNone = [&](const Engine::Rigidbody& body) {
    return std::none_of(vehicle.Wheels.begin(), vehicle.Wheels.end(),
                        [&](const auto& wheel) { return wheel->WheelCollider()->IsIgnoring(body); });
  };
  EXPECT_TRUE(ignoredByAll(panel)) << "a body of its own tree at start";
  EXPECT_TRUE(ignoredByNone(trailer));
  vehicle.IgnoreInWheels(trailer);
  EXPECT_TRUE(ignoredByAll(trailer)) << "coupled";
  vehicle.StopIgnoringInWheels(trailer);
  EXPECT_TRUE(ignoredByNone(trailer)) << "uncoupled";

  Torvan::Wheel& torn = *vehicle.Wheels[0];
  // Damage equal to the full initial health kills the wheel in one hit, which gives its view a
  // rigidbody.
  torn.SetDamage(torn.InitHealth());
  ASSERT_TRUE(torn.IsDead());
  const auto* debris = torn.WheelView->GetSceneObject().GetComponent<Engine::Rigidbody>();
  ASSERT_NE(debris, nullptr);
  for (std::size_t i = 1; i < vehicle.Wheels.size(); ++i) {
    EXPECT_TRUE(vehicle.Wheels[i]->WheelCollider()->IsIgnoring(*debris)) << "a wheel torn off is not ground";
  }
}

}  // namespace
