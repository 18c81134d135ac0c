// Cars with a dense body mesh driven into a wall: where the dents go, how deep, and that a run repeats.

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "DamageFixture.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/PhysicsWorld.h"

using TorvanTest::DamageCar;
using TorvanTest::DamageCarSetup;

namespace {

struct Dents {
  float FrontMeanZ = 0;  ///< m, mean z movement of the front face (negative: towards the rear)
  float RearMax = 0;     ///< m, largest movement in the rear quarter
  float RoofMax = 0;     ///< m, largest movement of the rear half of the roof
  float Max = 0;         ///< m, largest movement anywhere
  bool Finite = true;
};

// Compares the current vertices with the originals index by index, so both lists need the same
// length and order. Regions are picked by where a vertex was before the crash, since a dented
// vertex may have left its region. Positions are taken relative to the middle of the body box.
Dents Measure(const DamageCar& car, const DamageCarSetup& setup) {
  Dents dents;
  const glm::vec3 half = setup.BodySize * 0.5f;
  const std::vector<glm::vec3>& now = car.Vertices();
  int front = 0;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const glm::vec3& was = car.Original[i];
    const glm::vec3 moved = now[i] - was;
    const float distance = glm::length(moved);
    // Kept apart from the maxima because std::max(old, NaN) returns the old value, so a vertex
    // that became NaN would leave Max looking normal.
    dents.Finite = dents.Finite && Engine::IsFinite(now[i]);
    dents.Max = std::max(dents.Max, distance);
    if (was.z >= half.z - 1e-4f) {
      dents.FrontMeanZ += moved.z;
      ++front;
    }
    // With a half length of 2 m this takes z below -1 m, the last 1 m of a 4 m body.
    if (was.z < -half.z * 0.5f) dents.RearMax = std::max(dents.RearMax, distance);
    if (was.y >= half.y - 1e-4f && was.z < 0) dents.RoofMax = std::max(dents.RoofMax, distance);
  }
  // With no front vertex the mean stays 0 instead of becoming 0/0.
  if (front > 0) dents.FrontMeanZ /= static_cast<float>(front);
  return dents;
}

class VehicleDamageDriveTest : public TorvanTest::DamageTest {
 protected:
  /// Sums, over every applied contact, the furthest its push could move a vertex: the full
  /// deformation share (0.6), the limited force, full falloff and the noise at its peak (1.5).
  void TrackReach(const DamageCar& car, float& reach) {
    // The handler keeps references to `reach` and to the car's damage component, so both must
    // outlive the drive. It has to be added before the first contact, or that contact's share is
    // missing from the bound.
    Torvan::VehicleDamageController& damage = *car.Damage;
    damage.OnDamageAction.Add([&reach, &damage](const Torvan::DamageData& data) {
      const float force = std::min(glm::length(data.DamageForce), damage.MaxCollisionMagnitude);
      // The fixed factors multiply to 0.009, so with DamageFactor and DeformMultiplier at 1 a
      // limited force of 10 adds 0.09 m. Summing assumes every contact pushes the same vertex the
      // same way, which makes the result an upper bound and not an estimate.
      reach += damage.DamageFactor * 0.6f * 0.01f * force * damage.DeformMultiplier * 1.5f;
    });
  }
};

TEST_F(VehicleDamageDriveTest, TheFrontDentsTowardsTheRearMoreWithSpeedAndNothingElseMoves) {
  AddWall();
  const DamageCarSetup setup;
  const std::array<float, 3> speeds{30, 60, 90};
  std::array<DamageCar, 3> cars;
  std::array<float, 3> reach{};
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    // The three cars start at -6, 0 and 6, side by side, so one run against one wall covers all
    // the speeds.
    cars[i] = Launch(-6.0f + 6.0f * static_cast<float>(i), speeds[i], setup);
    TrackReach(cars[i], reach[i]);
  }
  RunSeconds(1.5f);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  float previousDepth = 0;
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    const Dents dents = Measure(cars[i], setup);
    SCOPED_TRACE(testing::Message() << speeds[i] << " km/h");
    EXPECT_TRUE(dents.Finite);
    EXPECT_LT(dents.FrontMeanZ, -0.001f) << "the front moves towards the rear";
    // The first car only has to dent at all, as the previous depth is 0. After that a 10 mm dent
    // at one speed requires more than 12 mm at the next.
    EXPECT_GT(-dents.FrontMeanZ, previousDepth * 1.2f) << "a faster hit dents deeper";
    previousDepth = -dents.FrontMeanZ;
    EXPECT_LT(dents.RearMax, 1e-4f);
    EXPECT_LT(dents.RoofMax, 0.1f * -dents.FrontMeanZ);
    EXPECT_GT(reach[i], 0.0f);
    // The small slack covers rounding in the sum and in the vertex positions.
    EXPECT_LE(dents.Max, reach[i] + 1e-5f) << "no vertex goes further than its contacts could push it";
  }
}

TEST_F(VehicleDamageDriveTest, TheSameDriveTwiceGivesTheSameStateAndVertices) {
  const auto drive = [this] {
    AddWall();
    const DamageCar car = Launch(0, 60);
    RunSeconds(1.0f);
    // make_pair copies the vertices, so the first result survives the Restart() that removes its
    // car.
    return std::make_pair(RuntimeRef().Physics().StateHash(), car.Vertices());
  };
  const auto first = drive();
  Restart();
  const auto second = drive();
  // Exact equality without a tolerance: a repeated run has to match to the last bit.
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

TEST_F(VehicleDamageDriveTest, NoCurveIsOneErrorAndTheCarDrivesOnUndamaged) {
  AddWall();
  DamageCarSetup setup;
  setup.AuthorCurve = false;
  const DamageCar car = Launch(0, 60, setup);
  // Counted once after launch and again after the drive, so the error belongs to the setup and is
  // not repeated for each contact.
  EXPECT_EQ(_Log.Errors().size(), 1u);
  RunSeconds(1.0f);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(car.Vertices(), car.Original);
  // The car started at 60 km/h, about 16.7 m/s, so a forward speed below 1 m/s means that the wall
  // stopped it.
  EXPECT_LT(car.Body->Velocity().z, 1.0f) << "the car still hit the wall";
}

TEST_F(VehicleDamageDriveTest, AMeshWithoutVerticesIsOneErrorAndTheCentreStaysFinite) {
  AddWall();
  DamageCarSetup setup;
  setup.EmptyMesh = true;
  const DamageCar car = Launch(0, 60, setup);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  // Checked before the car reaches the wall, so the centre has to be finite from setup on.
  EXPECT_TRUE(Engine::IsFinite(car.Damage->CenterPoint()));
  RunSeconds(1.0f);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(Engine::IsFinite(car.Body->Position()));
  EXPECT_GT(car.Damage->LastHitTime(), 0.0f) << "the hit was still processed";
}

}  // namespace
