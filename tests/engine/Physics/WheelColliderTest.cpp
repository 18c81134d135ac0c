/*
 * Tests tyre friction and wheel suspension, first the slip-to-grip curve as plain arithmetic, then
 * a whole chassis stepped through the physics world. The fixture lays the ground, spawns the
 * chassis and often lets it settle. A test then sets torque, steering or probe options on the
 * wheels, steps, and reads the outcome from a wheel's ground hit, its world pose or the body's
 * motion. Wheel settings stay in force over later steps, so they are made once before stepping.
 * Tests that compare several set-ups call Restart before laying the ground for the next one.
 */
#include "Engine/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ChassisFixture.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Scene/SceneObject.h"

using namespace Engine;

namespace TorvanTest {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
const glm::quat Level{1, 0, 0, 0};
const glm::vec3 Up{0, 1, 0};

// The curves come from a default-constructed collider, so the expected numbers in these tests pin
// its defaults: forward grip peaks at 1 for slip 0.4 and levels off at 0.5 from slip 0.8; sideways
// it peaks at 1 for 0.2 and levels off at 0.75 from 0.5. Changing a default means changing the
// table.
WheelFrictionCurve Forward() { return WheelCollider().ForwardFriction; }
WheelFrictionCurve Sideways() { return WheelCollider().SidewaysFriction; }

// The rising part is 0.5 · t · (3 − t²) with t = slip / extremum slip: at slip 0.2 of 0.4, t is
// 0.5 and the result 0.25 · 2.75 = 0.6875. The falling part is checked only at its ends and its
// middle, where it is the mean of peak and asymptote.
TEST(WheelFrictionCurveTest, Evaluate) {
  WheelFrictionCurve soft = Forward();
  soft.Stiffness = 0.5f;
  WheelFrictionCurve negative = Forward();
  negative.Stiffness = -1;
  // Degenerate curves must still give a number. With the extremum at slip 0 there is no rise to
  // divide by, and slip 0.5 lies half way down to the asymptote.
  const WheelFrictionCurve noRise{0, 1, 1, 0.5f, 1};
  // With the asymptote at 0.2, before the extremum at 0.4, the rise still runs up to the extremum;
  // past it the value is the asymptote's at once.
  const WheelFrictionCurve noFall{0.4f, 1, 0.2f, 0.5f, 1};
  const struct {
    const char* Name;
    WheelFrictionCurve Curve;
    float Slip;
    float Expected;
  } cases[] = {
      {"zero slip", Forward(), 0, 0},
      {"half way up: cubic with a flat top", Forward(), 0.2f, 0.6875f},
      {"extremum", Forward(), 0.4f, 1},
      {"half way down", Forward(), 0.6f, 0.75f},
      {"asymptote", Forward(), 0.8f, 0.5f},
      {"beyond the asymptote", Forward(), 5, 0.5f},
      {"infinite slip", Forward(), Inf, 0.5f},
      {"sign ignored", Forward(), -0.4f, 1},
      {"NaN slip", Forward(), NaN, 0},
      {"sideways extremum", Sideways(), 0.2f, 1},
      {"sideways asymptote", Sideways(), 0.5f, 0.75f},
      {"sideways half way down", Sideways(), 0.35f, 0.875f},
      {"stiffness scales", soft, 0.4f, 0.5f},
      {"negative stiffness counts as none", negative, 0.4f, 0},
      {"no rising part", noRise, 0.5f, 0.75f},
      {"asymptote before extremum", noFall, 0.3f, 1 * 0.5f * 0.75f * (3 - 0.75f * 0.75f)},
      {"asymptote before extremum, past it", noFall, 0.5f, 0.5f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.Curve.Evaluate(c.Slip), c.Expected, 1e-5f) << c.Name;
}

TEST(WheelFrictionCurveTest, RisesToThePeakThenFallsWithoutJumps) {
  for (const WheelFrictionCurve& curve : {Forward(), Sideways()}) {
    float previous = 0, previousSlip = 0;
    for (float slip = 0.001f; slip < 2; previousSlip = slip, slip += 0.001f) {
      const float value = curve.Evaluate(slip);
      // The curve is steepest at zero slip, where its slope is 1.5 / extremum slip. For the
      // sideways curve that is 7.5, or 0.0075 per 0.001 of slip, so the 0.01 limit passes the true
      // slope and still catches a step.
      ASSERT_LT(std::abs(value - previous), 0.01f) << "jump at " << slip;
      ASSERT_LE(value, curve.Peak() + 1e-6f) << slip;
      if (slip < curve.ExtremumSlip) {
        ASSERT_GT(value, previous) << "not rising at " << slip;
      } else if (previousSlip >= curve.ExtremumSlip) {
        // The one sample pair that straddles the peak is checked for neither rise nor fall, since
        // its second value may lie on either side of the first.
        ASSERT_LE(value, previous + 1e-6f) << "not falling at " << slip;
      }
      previous = value;
    }
  }
}

// Shared set-up and measuring helpers for the chassis tests. They check with EXPECT where they
// return a value, because a fatal ASSERT needs a void function.
class WheelColliderTest : public ChassisTest {
 protected:
  /// A 300 × 1100 m ground box, the chassis 450 m from its centre: Bullet's own ray test against a
  /// box this size is off by centimetres or misses, which shook a resting car and lost its wheels.
  void AddFlatGround() { AddBoxGround({0, 0, 450}, Level, {300, 1, 1100}); }

  /// Spawns the chassis with its wheels hanging above flat ground and lets it settle.
  Chassis SettledOnFlat(const ChassisSetup& setup = {}) {
    AddFlatGround();
    const Chassis chassis = SpawnChassis({0, 1, 0}, Level, setup);
    // Shows that the settling starts in the air, so that the contact found two seconds later comes
    // from the fall and not from the spawn pose.
    EXPECT_FALSE(chassis.Wheels[0]->IsGrounded());
    StepSeconds(2);
    EXPECT_TRUE(chassis.AllGrounded());
    return chassis;
  }

  /// A static box on `layer` whose top face is at `top`.
  Engine::SceneObject& AddBlock(const char* name, const glm::vec3& top, const glm::vec3& size, int layer = 0) {
    SceneObject& block = GetScene().CreateObject(name);
    block.SetLayer(layer);
    // A box is centred on its object, so it is lowered by half its height: a top at 0.1 with
    // height 0.05 puts the centre at 0.075.
    block.GetTransform().SetPosition(top - glm::vec3(0, size.y * 0.5f, 0));
    block.AddComponent<BoxCollider>()->Size = size;
    return block;
  }

  /// Name of the object whose collider the wheel stands on; empty in the air.
  static std::string GroundName(const WheelCollider& wheel) {
    WheelHit hit;
    // The hit is read only after GetGroundHit has returned true; a hit without a collider counts
    // as no ground, too.
    if (!wheel.GetGroundHit(hit) || !hit.HitCollider) return {};
    return hit.HitCollider->GetSceneObject().Name;
  }

  /// Lowest and highest body height over `steps` steps, calling `each` after every step.
  std::pair<float, float> HeightRange(const Chassis& chassis, int steps, const std::function<void()>& each = {}) {
    // The inverted infinities let the first step set both ends. The height before that step is not
    // part of the range, and zero steps would return the infinities unchanged.
    float low = Inf, high = -Inf;
    for (int i = 0; i < steps; ++i) {
      Step(1);
      if (each) each();
      // A NaN height would go unnoticed here, because std::min and std::max keep their first
      // argument when the comparison with NaN is false. A caller that fears NaN has to test the
      // position itself.
      low = std::min(low, chassis.Position().y);
      high = std::max(high, chassis.Position().y);
    }
    return {low, high};
  }
};

TEST_F(WheelColliderTest, ProbeLayerMaskChoosesTheLayersThatAreGround) {
  constexpr int PlankLayer = 8;
  const struct {
    const char* Name;
    // Bit n of the mask admits layer n: 1 << 8 admits just the plank, its complement everything
    // but the plank, and −1 has every bit set.
    std::int32_t Mask;
    const char* Expected;
  } cases[] = {
      {"every layer", -1, "Plank"},
      {"all but the plank's layer", ~(1 << PlankLayer), "Ground"},
      {"only the plank's layer", 1 << PlankLayer, "Plank"},
      {"no layer", 0, ""},
  };
  for (const auto& c : cases) {
    Restart();
    AddFlatGround();
    AddBlock("Plank", {0, 0.1f, 0}, {4, 0.05f, 6}, PlankLayer);
    const Chassis chassis = SpawnChassis({0, 0.7f, 0});
    // The mask is set before the first step, so the very first probe already uses it. One step is
    // enough, as the wheels reach the plank from the spawn height and the car has no time to move.
    for (WheelCollider* wheel : chassis.Wheels) wheel->ProbeLayerMask = c.Mask;
    Step(1);
    for (const WheelCollider* wheel : chassis.Wheels) EXPECT_EQ(GroundName(*wheel), c.Expected) << c.Name;
  }
}

TEST_F(WheelColliderTest, IgnoredBodyOfItsOwnVehicleIsNotGround) {
  // A panel of the car on a hinge, hanging flat under the front left wheel.
  const struct {
    const char* Name;
    bool Ignored;
    const char* Expected;
  } cases[] = {{"panel is ground", false, "Panel"}, {"panel is ignored", true, "Ground"}};
  for (const auto& c : cases) {
    Restart();
    AddFlatGround();
    const Chassis chassis = SpawnChassis({0, 0.7f, 0});
    SceneObject& panel = GetScene().CreateObject("Panel", &chassis.Body->GetTransform());
    // The panel is assembled while inactive and switched on only when body, hinge, connected body
    // and anchor are all in place, so no half-configured joint takes part in the simulation.
    panel.SetActive(false);
    // The panel lies under the front left wheel's centre with its top at 0.12 + 0.01 = 0.13 m,
    // well above the ground, so the probe meets it first unless it is ignored.
    panel.GetTransform().SetPosition({-0.8f, 0.12f, 1.4f});
    panel.AddComponent<BoxCollider>()->Size = {0.6f, 0.02f, 0.6f};
    auto* panelBody = panel.AddComponent<Rigidbody>();
    panelBody->Mass = 5;
    // Without gravity the hinged panel stays level for the few steps of the test instead of
    // swinging down out of the probe's way.
    panelBody->UseGravity = false;
    auto* hinge = panel.AddComponent<HingeJoint>();
    hinge->ConnectedBody = chassis.Body;
    hinge->Anchor = {0, 0, -0.3f};
    panel.SetActive(true);
    WheelCollider& wheel = *chassis.Wheels[0];
    if (c.Ignored) wheel.IgnoreBody(*panelBody);
    Step(3);
    EXPECT_EQ(GroundName(wheel), c.Expected) << c.Name;
    // The neighbouring wheel, which has no panel below it, shows that the ignored body changes the
    // result of one wheel only.
    EXPECT_EQ(GroundName(*chassis.Wheels[1]), "Ground") << c.Name;
    if (!c.Ignored) continue;
    wheel.StopIgnoring(*panelBody);
    Step(1);
    EXPECT_EQ(GroundName(wheel), "Panel") << "ground again once no longer ignored";
    // The body is ignored again before it is destroyed, so the wheel has to cope with an entry
    // whose body has gone. The panelBody pointer must not be used after this.
    wheel.IgnoreBody(*panelBody);
    GetScene().DestroyImmediate(panel);
    Step(1);
    EXPECT_EQ(GroundName(wheel), "Ground") << "a destroyed ignored body is simply gone";
  }
}

TEST_F(WheelColliderTest, SphereProbeRestsOnFlatGroundAsSteadyAsTheRay) {
  // The ray case has to come first: its resting height is the reference that the sphere case is
  // measured against.
  float rayHeight = 0;
  for (const WheelProbe probe : {WheelProbe::Ray, WheelProbe::Sphere}) {
    Restart();
    AddFlatGround();
    const Chassis chassis = SpawnChassis({0, 1, 0});
    for (WheelCollider* wheel : chassis.Wheels) wheel->Probe = probe;
    StepSeconds(2);
    ASSERT_TRUE(chassis.AllGrounded());
    const auto [low, high] = HeightRange(chassis, 50);
    EXPECT_LT(high - low, 0.001f) << static_cast<int>(probe);
    if (probe == WheelProbe::Ray) rayHeight = chassis.Position().y;
    EXPECT_NEAR(chassis.Position().y, rayHeight, 0.002f) << "a ball of the wheel's radius stands where the ray does";
    WheelHit hit;
    // The reported contact must lie on the ground plane with an upright normal for both probes,
    // although a sphere could touch beside its lowest point.
    ASSERT_TRUE(chassis.Wheels[0]->GetGroundHit(hit));
    EXPECT_NEAR(hit.Point.y, 0, 0.002f);
    EXPECT_NEAR(hit.Normal.y, 1, 1e-4f);
  }
}

TEST_F(WheelColliderTest, SphereProbeRidesOverASlotNarrowerThanTheTyre) {
  // A 0.3 m wide, 0.15 m deep slot across the road under the front axle; the tyres are 0.68 m.
  const struct {
    const char* Name;
    WheelProbe Probe;
    float ProbeRadius;
    bool DropsIn;
  } cases[] = {
      {"ray", WheelProbe::Ray, 0, true},
      {"sphere of the wheel's radius", WheelProbe::Sphere, 0, false},
      {"thin sphere that fits the slot", WheelProbe::Sphere, 0.1f, true},
  };
  for (const auto& c : cases) {
    Restart();
    // The first road block ends at z = −3.75 + 5 = 1.25 and the second starts at 6.55 − 5 = 1.55,
    // which leaves the slot centred on the front axle at 1.4. The floor block is 0.4 m long, so it
    // reaches under both edges and leaves no gap.
    AddBlock("Road", {0, 0, -3.75f}, {6, 1, 10});
    AddBlock("Road", {0, 0, 6.55f}, {6, 1, 10});
    AddBlock("SlotFloor", {0, -0.15f, 1.4f}, {6, 1, 0.4f});
    const Chassis chassis = SpawnChassis({0, 0.8f, 0});
    for (WheelCollider* wheel : chassis.Wheels) {
      wheel->Probe = c.Probe;
      // A radius of 0 makes the sphere as large as the wheel. The thin one is 0.2 m across, so it
      // passes the 0.3 m slot and drops like the ray.
      wheel->ProbeRadius = c.ProbeRadius;
    }
    StepSeconds(2);
    for (int i : {0, 1}) {
      WheelHit hit;
      ASSERT_TRUE(chassis.Wheels[i]->GetGroundHit(hit)) << c.Name;
      EXPECT_EQ(GroundName(*chassis.Wheels[i]), c.DropsIn ? "SlotFloor" : "Road") << c.Name;
      glm::vec3 position;
      glm::quat rotation;
      chassis.Wheels[i]->GetWorldPose(position, rotation);
      // The pose gives the wheel's centre, so subtracting the radius yields its lowest point:
      // about −0.15 when it stands on the slot floor and just under 0 when it is held by the
      // edges.
      const float bottom = position.y - chassis.Wheels[i]->Radius;
      if (c.DropsIn) {
        EXPECT_LT(bottom, -0.1f) << c.Name;
      } else {
        // A 0.68 m ball sinks 3.5 cm between 0.3 m edges, 5 cm with the edges rounded by the margin.
        EXPECT_GT(bottom, -0.06f) << c.Name;
      }
    }
  }
}

TEST_F(WheelColliderTest, SphereProbeMeetsAKerbEdgeTheRayPassesBy) {
  // A 0.1 m kerb across the road, its edge 0.2 m ahead of the front wheels' centres.
  for (const WheelProbe probe : {WheelProbe::Ray, WheelProbe::Sphere}) {
    Restart();
    AddFlatGround();
    // The block is 2 m long and centred at 2.6, so its near edge is at z = 1.6. That is 0.2 m from
    // the wheel's centre at 1.4: inside the 0.34 m ball, but off the vertical ray.
    AddBlock("Kerb", {0, 0.1f, 2.6f}, {4, 0.1f, 2});
    const Chassis chassis = SpawnChassis({0, 0.7f, 0});
    for (WheelCollider* wheel : chassis.Wheels) wheel->Probe = probe;
    // A single step, so that the contact is read before the pushed car can roll back from the
    // kerb.
    Step(1);
    WheelHit hit;
    ASSERT_TRUE(chassis.Wheels[0]->GetGroundHit(hit));
    if (probe == WheelProbe::Ray) {
      EXPECT_EQ(GroundName(*chassis.Wheels[0]), "Ground") << "the ray passes the kerb by";
      continue;
    }
    EXPECT_EQ(GroundName(*chassis.Wheels[0]), "Kerb");
    // Bullet rounds a box's edges by its 4 cm collision margin in a sweep.
    EXPECT_NEAR(hit.Point.y, 0.1f, 0.01f) << "on the edge";
    EXPECT_NEAR(hit.Point.z, 1.6f, 0.015f);
    // The normal points from the edge to the ball's centre, which lies 0.2 m behind it: −0.2 /
    // 0.34 is about −0.59. The forward direction is perpendicular to the normal, so it climbs by
    // the same 0.59.
    EXPECT_LT(hit.Normal.z, -0.5f) << "the edge pushes back and up";
    EXPECT_GT(hit.ForwardDir.y, 0.5f) << "rolling up the edge";
  }
}

TEST_F(WheelColliderTest, SphereProbeBesideAWallStillStandsOnTheRoad) {
  AddFlatGround();
  AddBlock("Wall", {-1.25f, 1, 0}, {0.5f, 1, 10});  // 0.2 m from the left wheels' centres
  const Chassis chassis = SpawnChassis({0, 1, 0});
  // A ball of 0.34 m radius reaches 0.14 m into the wall before it moves at all. If that overlap
  // counted as ground, the left wheels would report the wall and the car would be shoved sideways.
  for (WheelCollider* wheel : chassis.Wheels) wheel->Probe = WheelProbe::Sphere;
  StepSeconds(2);
  EXPECT_TRUE(chassis.AllGrounded());
  for (const WheelCollider* wheel : chassis.Wheels) EXPECT_EQ(GroundName(*wheel), "Ground");
  EXPECT_LT(glm::length(chassis.Body->Velocity()), 0.01f);
}

TEST_F(WheelColliderTest, SettlesOnFlatGroundWithSteadySuspension) {
  const Chassis chassis = SettledOnFlat();
  bool grounded = true;
  // The flag is combined over all 50 steps, so a single step with a wheel in the air fails the
  // test even if contact returns.
  const auto [low, high] = HeightRange(chassis, 50, [&] { grounded = grounded && chassis.AllGrounded(); });
  EXPECT_LT(high - low, 0.001f);
  EXPECT_TRUE(grounded);
  float load = 0;
  for (const WheelCollider* wheel : chassis.Wheels) {
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    load += hit.Force;
    EXPECT_NEAR(hit.Normal.y, 1, 1e-4f);
    EXPECT_LT(std::abs(hit.ForwardSlip) + std::abs(hit.SidewaysSlip), 1e-3f);
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    EXPECT_NEAR(position.y, wheel->Radius, 0.01f) << "the visible wheel stands on the ground";
  }
  // At rest the suspension forces must add up to the weight: 1200 kg · 9.81 = 11772 N, give or
  // take 2 %, about 235 N.
  EXPECT_NEAR(load, 1200 * 9.81f, 1200 * 9.81f * 0.02f);
  EXPECT_LT(glm::length(chassis.Body->Velocity()), 0.01f);
  // The chassis was spawned at x = z = 0, so its position is the drift itself.
  EXPECT_LT(std::abs(chassis.Position().x) + std::abs(chassis.Position().z), 0.01f) << "no drift while settling";
}

TEST_F(WheelColliderTest, BrakedOnTenDegreeSlopeNeitherCreepsNorShakes) {
  const glm::quat tilt = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0));  // falls towards +z
  // The headings point the car downhill, uphill and across the slope, and at 45 degrees the grip
  // along and across the tyre has to hold it together.
  for (const float heading : {0.0f, 180.0f, 90.0f, 45.0f}) {
    Restart();
    AddBoxGround({0, 0, 0}, tilt, {60, 1, 60});
    // The heading is applied first and the tilt after it, so the car turns about the slope's
    // normal and keeps its wheels parallel to the surface. The spawn offset is tilted in the same
    // way.
    const glm::quat rotation = tilt * glm::angleAxis(glm::radians(heading), Up);
    const Chassis chassis = SpawnChassis(tilt * glm::vec3(0, 0.8f, 0), rotation);
    chassis.SetBrakeTorque(3000);
    StepSeconds(2);
    ASSERT_TRUE(chassis.AllGrounded()) << heading;
    // Taken after two seconds, so the drop onto the slope and the first slide do not count as
    // creep.
    const glm::vec3 start = chassis.Position();
    StepSeconds(9);
    float shake = 0;
    // Only the callback matters here and the returned range is dropped. It keeps the highest speed
    // of any step, which shows a tremor that start and end positions would hide.
    HeightRange(chassis, 50, [&] { shake = std::max(shake, glm::length(chassis.Body->Velocity())); });
    EXPECT_LT(glm::length(chassis.Position() - start), 0.01f) << "heading " << heading;
    EXPECT_LT(shake, 0.005f) << "heading " << heading;
  }
}

TEST_F(WheelColliderTest, AcceleratesUnderTorqueAndCoastsDownWithout) {
  const Chassis chassis = SettledOnFlat();
  chassis.SetMotorTorque(300);
  float previous = 0;
  for (int i = 0; i < 150; ++i) {
    Step(1);
    // A small drop of up to 0.001 m/s per step is allowed as noise; anything more means that the
    // drive force hunts back and forth.
    ASSERT_GE(chassis.ForwardSpeed(), previous - 1e-3f) << "step " << i;
    previous = chassis.ForwardSpeed();
  }
  EXPECT_GT(previous, 4.0f);
  EXPECT_GT(chassis.Wheels[0]->Rpm(), 0);
  chassis.SetMotorTorque(0);
  StepSeconds(3);
  EXPECT_LT(chassis.ForwardSpeed(), previous - 0.05f);
  EXPECT_GT(chassis.ForwardSpeed(), previous * 0.5f) << "a free-rolling car keeps most of its speed";
  // Turns per minute become rim speed by / 60 · 2π · radius: with a 0.34 m wheel, 140 rpm is about
  // 5 m/s.
  EXPECT_NEAR(chassis.Wheels[0]->Rpm() / 60 * 6.2831853f * chassis.Wheels[0]->Radius, chassis.ForwardSpeed(), 0.05f)
      << "a coasting wheel rolls with the ground";
}

TEST_F(WheelColliderTest, PositiveSteerTurnsRightAndTurnsTheVisibleWheel) {
  const Chassis chassis = SettledOnFlat();
  chassis.Body->SetVelocity({0, 0, 10});
  for (int i : {0, 1}) chassis.Wheels[i]->SetSteerAngle(10);
  StepSeconds(1);
  EXPECT_GT(chassis.Body->AngularVelocity().y, 0.2f) << "turning from +z towards +x";
  EXPECT_GT(chassis.Position().x, 0.5f);
  glm::vec3 position;
  glm::quat rotation;
  chassis.Wheels[0]->GetWorldPose(position, rotation);
  // Bringing the axle into the body's frame removes the car's own turn, which leaves the steering.
  // At 10 degrees the axle is (0.985, 0, −0.174), hence the minus sign before z.
  const glm::vec3 axle = glm::inverse(chassis.Body->Rotation()) * (rotation * glm::vec3(1, 0, 0));  // spin leaves it
  EXPECT_NEAR(std::atan2(-axle.z, axle.x), glm::radians(10.0f), 1e-3f);
}

TEST_F(WheelColliderTest, FullTorqueLaunchHasNoFirstStepSpike) {
  for (const float torque : {600.0f, 1500.0f, 4000.0f}) {
    Restart();
    const Chassis chassis = SettledOnFlat();
    chassis.SetMotorTorque(torque);
    std::vector<float> accelerations;
    float previous = chassis.ForwardSpeed();
    for (int i = 0; i < 50; ++i) {
      Step(1);
      accelerations.push_back((chassis.ForwardSpeed() - previous) / Dt());
      previous = chassis.ForwardSpeed();
    }
    float steady = 0;
    // The mean of steps 10 to 49 is the reference. The first ten are left out so that a launch
    // spike cannot raise the limit it is tested against.
    for (int i = 10; i < 50; ++i) steady += accelerations[i] / 40;
    EXPECT_GT(steady, 1.0f) << torque;
    EXPECT_GT(accelerations[0], 0) << torque;
    for (int i = 0; i < 5; ++i) EXPECT_LE(accelerations[i], 2 * steady) << "torque " << torque << " step " << i;
  }
}

TEST_F(WheelColliderTest, HardSpinReportsSlipBeyondTheExtremumWithinTheGripLimit) {
  ChassisSetup light;
  // A light car has little load on its tyres, so the torque exceeds their grip and the wheels
  // spin. The steering adds sideways demand, which puts the combined limit to the test.
  light.Mass = 300;
  const Chassis chassis = SettledOnFlat(light);
  chassis.SetMotorTorque(2000);
  chassis.Wheels[0]->SetSteerAngle(20);
  chassis.Wheels[1]->SetSteerAngle(20);
  for (int i = 0; i < 25; ++i) {
    Step(1);
    for (const WheelCollider* wheel : chassis.Wheels) {
      WheelHit hit;
      if (!wheel->GetGroundHit(hit)) continue;
      ASSERT_GE(hit.Force, 0);
      // Each force is divided by its own curve's peak, so the combined grip limit becomes a circle
      // whose radius is the load. With both peaks at 1 and a load of 700 N, 420 N forward and 560
      // N sideways lie exactly on it.
      const float x = hit.ForwardForce / wheel->ForwardFriction.Peak();
      const float y = hit.SidewaysForce / wheel->SidewaysFriction.Peak();
      ASSERT_LE(std::sqrt(x * x + y * y), hit.Force * 1.001f + 1e-3f) << "step " << i;
    }
  }
  for (const WheelCollider* wheel : chassis.Wheels) {
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_GT(hit.ForwardSlip, wheel->ForwardFriction.ExtremumSlip);
  }
}

TEST_F(WheelColliderTest, StaysFiniteAndUprightAtEightyMetresPerSecond) {
  const Chassis chassis = SettledOnFlat();
  // The ground reaches 450 + 550 = 1000 m ahead of the start, which bounds how far a run at this
  // speed may go. The wheels are still at rest here and have to spin up to the road.
  chassis.Body->SetVelocity({0, 0, 80});
  chassis.SetMotorTorque(150);
  const float rest = chassis.Position().y;
  const auto [low, high] = HeightRange(chassis, 250);
  // Needed beside the height limits, because HeightRange skips over NaN heights.
  EXPECT_TRUE(IsFinite(chassis.Position()) && IsFinite(chassis.Body->Rotation()));
  EXPECT_GT(glm::dot(chassis.Body->Rotation() * Up, Up), 0.999f);
  EXPECT_GT(chassis.ForwardSpeed(), 70);
  EXPECT_LT(std::abs(chassis.Position().x), 1) << "it ran straight";
  EXPECT_GT(low, rest - 0.05f);
  EXPECT_LT(high, rest + 0.05f);
  EXPECT_TRUE(chassis.AllGrounded());
  EXPECT_NEAR(chassis.Wheels[3]->Rpm() / 60 * 6.2831853f * chassis.Wheels[3]->Radius, chassis.ForwardSpeed(),
              0.03f * chassis.ForwardSpeed())
      << "the driven wheel rolls with the road";
}

TEST_F(WheelColliderTest, CrossesTriangleMeshEdgesWithoutBumps) {
  AddTriangleGround({0, 0, 40}, 120, 1.0f, 30);
  const Chassis chassis = SpawnChassis({0, 0.8f, 0});
  StepSeconds(2);
  ASSERT_TRUE(chassis.AllGrounded());
  chassis.Body->SetVelocity({0, 0, 10});
  chassis.SetMotorTorque(20);
  // These steps let the jolt of the sudden speed pass, so that the range below measures the mesh
  // edges alone.
  Step(5);
  bool grounded = true;
  const auto [low, high] = HeightRange(chassis, 250, [&] { grounded = grounded && chassis.AllGrounded(); });
  EXPECT_TRUE(grounded);
  EXPECT_LT(high - low, 0.01f);
  EXPECT_GT(chassis.Position().z, 40) << "it crossed the mesh";
}

TEST_F(WheelColliderTest, BadInputIsOneErrorLineAndChangesNothing) {
  const Chassis chassis = SettledOnFlat();
  WheelCollider& wheel = *chassis.Wheels[0];
  // Three distinct values other than zero, so that a rejected call which resets or overwrites any
  // of them is noticed.
  wheel.SetMotorTorque(100);
  wheel.SetBrakeTorque(50);
  wheel.SetSteerAngle(10);
  const struct {
    const char* Name;
    std::function<void()> Call;
  } cases[] = {
      {"NaN motor torque", [&] { wheel.SetMotorTorque(NaN); }},
      {"infinite motor torque", [&] { wheel.SetMotorTorque(-Inf); }},
      {"NaN brake torque", [&] { wheel.SetBrakeTorque(NaN); }},
      {"negative brake torque", [&] { wheel.SetBrakeTorque(-1); }},
      {"infinite steer angle", [&] { wheel.SetSteerAngle(Inf); }},
      {"zero sub-steps", [&] { wheel.ConfigureVehicleSubsteps(40, 0, 8); }},
      {"NaN sub-step speed", [&] { wheel.ConfigureVehicleSubsteps(NaN, 13, 8); }},
  };
  for (const auto& c : cases) {
    // Cleared before each call, so that the count of one belongs to that call alone.
    _Log.Clear();
    c.Call();
    EXPECT_EQ(_Log.Errors().size(), 1u) << c.Name;
    // With an empty log the expression yields npos and the check fails cleanly instead of reading
    // a first element that is not there.
    EXPECT_NE(_Log.Errors().empty() ? std::string::npos : _Log.Errors()[0].find("WheelCollider"), std::string::npos);
    EXPECT_EQ(wheel.MotorTorque(), 100) << c.Name;
    EXPECT_EQ(wheel.BrakeTorque(), 50) << c.Name;
    EXPECT_EQ(wheel.SteerAngle(), 10) << c.Name;
  }
  Step(10);
  EXPECT_TRUE(IsFinite(chassis.Position()));
}

TEST_F(WheelColliderTest, BrokenSetupIdlesWithOneErrorAndRecovers) {
  const Chassis chassis = SettledOnFlat();
  WheelCollider& wheel = *chassis.Wheels[0];
  _Log.Clear();
  // Radius is a plain field, so no setter can reject the value; it comes to light while stepping.
  // Five steps must give one error in all, not one per step.
  wheel.Radius = NaN;
  Step(5);
  EXPECT_EQ(_Log.ErrorCountContaining("WheelCollider"), 1u);
  EXPECT_FALSE(wheel.IsGrounded());
  EXPECT_TRUE(IsFinite(chassis.Position()));
  // Restoring the field is enough: the wheel must find the ground again without being re-enabled
  // or recreated.
  wheel.Radius = 0.34f;
  Step(5);
  EXPECT_TRUE(wheel.IsGrounded());
}

TEST_F(WheelColliderTest, DisabledWheelsLetTheBodyDown) {
  const Chassis chassis = SettledOnFlat();
  const float rest = chassis.Position().y;
  for (WheelCollider* wheel : chassis.Wheels) wheel->SetEnabled(false);
  StepSeconds(1);
  // A disabled wheel must not go on reporting the contact of its last active step.
  EXPECT_FALSE(chassis.Wheels[0]->IsGrounded());
  EXPECT_NEAR(chassis.Position().y, 0.25f, 0.02f) << "resting on its box";
  EXPECT_LT(chassis.Position().y, rest);
}

}  // namespace
}  // namespace TorvanTest
