/*
 * Sends vehicles out of the world and checks that they are put back with their motion taken away:
 * at the last place they stood safely, or on the nearest ground if there was none. Scenes without
 * authored bounds rely on the GameController to bring them; an authored WorldBounds is used
 * instead. A reset is recognised by the info line "left the world", so the log has to be free of
 * earlier ones when a wait begins. Tests that expect a return to a safe place first let the car
 * stand for a second before moving it.
 */
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/Physics/WheelCollider.h"
#include "PlayerFixture.h"
#include "player/WorldBounds.h"

namespace {

using Torvan::CarController;

class WorldBoundsTest : public TorvanTest::PlayerSceneTest {
 protected:
  /// Runs frames until a vehicle is put back (true), for at most `seconds`.
  bool RunUntilReset(float seconds) {
    // A frame counts as 0.02 s, so 4 seconds allow 200 frames.
    for (int frame = 0; frame < static_cast<int>(seconds / 0.02f); ++frame) {
      RunFrames(1);
      // Resets() counts over the whole log, so a line from an earlier reset would end the wait
      // after one frame.
      if (Resets() > 0) return true;
    }
    return false;
  }
  std::size_t Resets() const {
    std::size_t n = 0;
    // The comparison adds 1 for a matching line and 0 for another.
    for (const std::string& line : _Log.Infos()) n += line.find("left the world") != std::string::npos;
    return n;
  }
  // Stopped, upright and within `reach` of `place`.
  static void ExpectStandingAt(const Torvan::VehicleController& car, const glm::vec3& place, float reach) {
    EXPECT_LT(glm::distance(car.GetTransform().Position(), place), reach);
    EXPECT_LT(car.CurrentSpeed(), 0.5f);
    EXPECT_GT(glm::dot(car.GetTransform().Up(), Engine::Up), 0.99f);
  }
};

struct LeaveCase {
  const char* What;
  glm::vec3 From;      // where the car is sent, m
  glm::vec3 Velocity;  // m/s
};

// The demo car rolled off the 500 m ground and fell for the rest of the run, reaching thousands
// of km/h: the run summary printed that as its top speed.
TEST_F(WorldBoundsTest, ACarThatLeavesTheWorldIsStoppedAtItsLastSafePlace) {
  // The floor is 200 m wide, so its edge is at x = 100: from 92 at 12 m/s the car gets there in
  // about 0.7 s and then falls. The other rows start out of bounds or on their way out, and cover
  // the sides, the top and the bottom.
  const LeaveCase cases[] = {
      {"rolls off the edge of the floor", {92, 0, 10}, {12, 0, 0}},
      {"is flung far out sideways", {4000, 30, 10}, {0, 0, 80}},
      {"is shot high into the sky", {20, 400, 10}, {0, 60, 0}},
      {"falls through the floor", {20, -30, 10}, {0, -40, 0}},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    // Needed on each pass, as the log outlives the runtime and the reset count must start at zero.
    _Log.Clear();
    AddGround();
    CarController& car = PlaceCar("a", "Car", {20, 0, 10});
    AddGameController();
    RunSeconds(1.0f);
    // Taken after the car has settled, so it is the resting place that the reset has to restore.
    const glm::vec3 safe = car.GetTransform().Position();
    // The heights in the table are relative to the resting height, which is added here.
    car.RB()->SetPosition(c.From + glm::vec3(0, safe.y, 0));
    car.RB()->SetVelocity(c.Velocity);
    ASSERT_TRUE(RunUntilReset(4.0f)) << "still at " << car.GetTransform().Position().y << " m";
    EXPECT_LT(glm::length(car.RB()->Velocity()), 1.0f) << "stopped";
    RunSeconds(2.0f);
    ExpectStandingAt(car, safe, 0.3f);
    // Counted after two more seconds, so a car put back where it would leave again and be reset
    // once more fails here.
    EXPECT_EQ(Resets(), 1u);
    // The message after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  }
}

TEST_F(WorldBoundsTest, TheWheelsOfAVehicleThatLeftTheWorldStopSpinning) {
  AddGround();
  PlaceCar("a", "Player", {0, 0, 0});
  Engine::SceneObject* trailer = GetScene().Instantiate(TemplateRoot("cars/trailer"), {20, 0, 10}, {1, 0, 0, 0});
  AddGameController();
  Engine::WheelCollider& wheel = *trailer->GetComponentInChildren<Engine::WheelCollider>();
  RunSeconds(1.0f);
  // Off the ground nothing holds the wheel back, so the torque spins it up quickly, and it keeps
  // turning once the torque is taken away.
  trailer->GetTransform().SetPosition({20, 30, 10});  // spun up in the air, it keeps spinning
  wheel.SetMotorTorque(100);
  RunSeconds(0.5f);
  wheel.SetMotorTorque(0);
  // Without real spin beforehand, the zero at the end would prove nothing.
  ASSERT_GT(std::abs(wheel.Rpm()), 100.0f);
  trailer->GetTransform().SetPosition({4000, 30, 10});
  ASSERT_TRUE(RunUntilReset(1.0f));
  EXPECT_EQ(wheel.Rpm(), 0.0f);
}

TEST_F(WorldBoundsTest, ACarThatNeverStoodSafelyGoesOntoTheNearestGround) {
  AddGround();
  // x = 130 is 30 m beyond the floor's edge, so the car falls past it without having stood
  // anywhere.
  CarController& car = PlaceCar("a", "Car", {130, 20, -30});
  AddGameController();
  ASSERT_TRUE(RunUntilReset(4.0f));
  RunSeconds(2.0f);
  // The nearest point of the floor is its edge at x = 100, and the car is placed inwards from
  // there by its size so that it does not hang over. Its z of -30 lies within the floor and is
  // kept.
  EXPECT_NEAR(car.GetTransform().Position().x, 100 - car.Size(), 0.5f);
  EXPECT_NEAR(car.GetTransform().Position().z, -30, 0.5f);
  // Given the car's own position, this checks just the speed and that it is upright; the place is
  // checked by the lines around it.
  ExpectStandingAt(car, car.GetTransform().Position(), 1.0f);
  EXPECT_NEAR(car.GetTransform().Position().y, 0.0f, 0.5f) << "on the floor";
}

TEST_F(WorldBoundsTest, AuthoredBoundsReplaceTheLevelsAndBadFieldsAreOneLine) {
  WriteContent("level", R"({"type": "Template", "root": {"name": "Bounds", "components": [
      {"type": "WorldBounds", "Center": [0, 0, 0], "Size": [60, 40, 60], "Margin": -1}]}})");
  Restart();
  AddGround();
  CarController& car = PlaceCar("a", "Car", {0, 0, 0});
  GetScene().Instantiate(TemplateRoot("level"));
  // An assertion that ends the test, since the next check reads the first entry.
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("/Bounds: WorldBounds: Margin -1 must be finite and at least 0; using 5"),
            std::string::npos)
      << _Log.Errors()[0];
  // Added after the level, so the authored bounds are already in the scene when the controller
  // looks for some.
  AddGameController();
  RunSeconds(1.0f);
  auto* bounds = GetScene().FindObjectOfType<Torvan::WorldBounds>();
  ASSERT_NE(bounds, nullptr);
  EXPECT_EQ(GetScene().FindObjectsOfType<Torvan::WorldBounds>().size(), 1u) << "the controller added none";
  EXPECT_EQ(bounds->Box().Size(), glm::vec3(60, 40, 60));
  const glm::vec3 safe = car.GetTransform().Position();
  // The box reaches to x = 30 and the margin in use is 5, so 40 is outside both, though the floor
  // goes on to 100.
  car.RB()->SetPosition({40, safe.y, 0});  // on the floor, but outside the authored box
  ASSERT_TRUE(RunUntilReset(1.0f));
  RunSeconds(2.0f);
  ExpectStandingAt(car, safe, 0.3f);
}

}  // namespace
