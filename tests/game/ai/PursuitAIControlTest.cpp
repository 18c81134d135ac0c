// The pursuit driver on the long test strip: when it wakes, how it drives at a target, and its
// start-up without one.

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "AIFixture.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "ai/PursuitAIControl.h"

using Torvan::PursuitAIControl;
using Torvan::GameBalance::PursuitAIConfigAsset;

namespace {

class PursuitAIControlTest : public TorvanTest::AIDriverTest {
 protected:
  /// Ground, the strip and a hatchback tagged "Player" at `target` (a scripted driver holds it).
  Torvan::CarController& AddTarget(const glm::vec3& target) {
    AddGroundDetection();
    AddTestStrip();
    Torvan::CarController& car = AddCar("hatchback", target, {1, 0, 0, 0}, 0.5f);
    car.GetSceneObject().Tag = "Player";
    _TargetDriver = &Driver();
    return car;
  }

  /// A sports car at the origin facing +z with a pursuit driver on `config` (a default asset
  /// when null), after its first frame.
  PursuitAIControl& AddChaser(PursuitAIConfigAsset* config = nullptr) {
    Torvan::CarController& car = AddCar("sports", {0, 0.2f, 0}, {1, 0, 0, 0}, 0.5f);
    auto* chaser = car.GetSceneObject().AddComponent<PursuitAIControl>();
    chaser->AIConfigAsset = config ? config : &AddConfig<PursuitAIConfigAsset>("pursuit");
    RunFrames(1);
    return *chaser;
  }

  /// A 20 m wide, 3 m high static wall across the strip at `z`, on `layer`.
  void AddWall(float z, int layer) {
    Engine::SceneObject& wall = GetScene().CreateObject("Wall");
    wall.SetLayer(layer);
    wall.GetTransform().SetPosition({0, 1.5f, z});
    wall.AddComponent<Engine::BoxCollider>()->Size = {20, 3, 1};
  }

  static float Distance(const Engine::Component& a, const Engine::Component& b) {
    return glm::length(a.GetTransform().Position() - b.GetTransform().Position());
  }

  TorvanTest::ScriptedDriver* _TargetDriver = nullptr;
};

struct SightCase {
  const char* Name;
  float TargetZ;  // m along the strip from the chaser, which faces +z
  int WallLayer;  // -1: no wall; else a wall half-way, on this layer
  float Seconds;  // s waited
  bool Chasing;
};

TEST_F(PursuitAIControlTest, WakesWithinTheNearRadiusThroughWallsOrWhenASightRaySeesTheTargetAhead) {
  const SightCase cases[] = {
      {"29 m behind, behind a wall", -29, 8, 0.02f, true},
      {"100 m ahead in clear view", 100, -1, 5.02f, true},
      {"100 m ahead behind a wall the rays see through", 100, 9, 5.02f, true},
      {"100 m ahead behind a wall", 100, 8, 11, false},
      {"100 m behind in clear view", -100, -1, 11, false},
  };
  for (const SightCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    AddTarget({0, 0.2f, c.TargetZ});
    if (c.WallLayer >= 0) AddWall(c.TargetZ / 2, c.WallLayer);
    PursuitAIControl& chaser = AddChaser();
    EXPECT_TRUE(chaser.HandBrake()) << "parked";
    RunSeconds(c.Seconds);
    EXPECT_EQ(chaser.InPursuit(), c.Chasing);
    if (!c.Chasing) continue;
    RunFrames(1);
    EXPECT_FALSE(chaser.HandBrake()) << "driving on the step after it saw the target";
    EXPECT_GT(chaser.Vertical(), 0.0f);
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(PursuitAIControlTest, ReachesATargetStandingStillAimingAtItsPosition) {
  Torvan::CarController& target = AddTarget({6, 0.2f, 25});
  PursuitAIControl& chaser = AddChaser();
  RunFrames(1);
  ASSERT_TRUE(chaser.InPursuit());
  const glm::vec3 at = target.RB()->Position();
  EXPECT_LT(glm::length(chaser.TargetPoint() - at), 0.05f);
  EXPECT_LT(glm::length(chaser.TurnPredictionPoint() - at), 0.05f);
  float nearest = std::numeric_limits<float>::max();
  RunUntil(15, [&] {
    nearest = std::min(nearest, Distance(chaser, target));
    return nearest < 5;
  });
  EXPECT_LT(nearest, 5.0f) << "bumper to bumper";
}

TEST_F(PursuitAIControlTest, ATargetBehindIsTurnedToAtMinSpeed) {
  AddTarget({0, 0.2f, -20});
  PursuitAIControl& chaser = AddChaser();
  RunFrames(1);
  ASSERT_TRUE(chaser.InPursuit());
  chaser.Car()->RB()->SetVelocity({0, 0, 15});
  RunFrames(1);
  // 6 / 15 - 1: brake towards MinSpeed, with the wheel at full lock.
  EXPECT_NEAR(chaser.BrakeReverse(), 0.6f, 0.05f);
  EXPECT_EQ(chaser.Acceleration(), 0.0f);
  EXPECT_EQ(std::abs(chaser.Horizontal()), 1.0f);
}

// The loop is kept by a kinematic car-sized body, so that the chaser's bumps cannot push it off.
TEST_F(PursuitAIControlTest, KeepsCloseToATargetDrivingALoop) {
  AddGroundDetection();
  AddTestStrip();
  constexpr float Radius = 20, Speed = 10;  // m, m/s
  const glm::vec3 centre{0, 0.9f, 50};
  Engine::SceneObject& loop = GetScene().CreateObject("Loop");
  loop.Tag = "Player";
  loop.GetTransform().SetPosition(centre + glm::vec3(-Radius, 0, 0));
  auto* body = loop.AddComponent<Engine::Rigidbody>();
  body->IsKinematic = true;
  loop.AddComponent<Engine::BoxCollider>()->Size = {2, 1.4f, 4.4f};
  auto* config = RuntimeRef().Assets().Load<PursuitAIConfigAsset>("ai/pursuit");
  ASSERT_NE(config, nullptr) << "the pursuit level's tuning";
  PursuitAIControl& chaser = AddChaser(config);
  ASSERT_EQ(chaser.TargetRB.Get(), body);
  const float dt = RuntimeRef().GetTime().FixedDeltaTime;
  float angle = 0, seen = 0;  // rad round the loop (clockwise from the west), m/s
  float farthest = 0, nearest = std::numeric_limits<float>::max();
  const auto driveTheLoop = [&] {
    angle += Speed / Radius * dt;
    body->MovePosition(centre + glm::vec3(-std::cos(angle), 0, std::sin(angle)) * Radius);
    body->MoveRotation(glm::angleAxis(angle, glm::vec3(0, 1, 0)));
    // A kinematic body does not report the speed it is moved at; a car would.
    body->SetVelocity(glm::vec3(std::sin(angle), 0, std::cos(angle)) * Speed);
    seen = std::max(seen, glm::length(body->Velocity()));
  };
  RunUntil(10, [&] {
    driveTheLoop();
    return false;
  });
  // After 10 s of chase, for 20 s: more than a lap and a half of the loop.
  RunUntil(20, [&] {
    driveTheLoop();
    farthest = std::max(farthest, Distance(chaser, *body));
    nearest = std::min(nearest, Distance(chaser, *body));
    return false;
  });
  EXPECT_NEAR(seen, Speed, 0.01f);
  EXPECT_LT(farthest, 2 * Radius) << "never further than across the loop";
  EXPECT_LT(nearest, 5.0f) << "it catches up, again and again";
}

struct NoTargetCase {
  const char* Name;
  const char* TaggedObject;  // "": none; "body": a bare tagged object; "self": the chaser itself
  const char* Error;
};

TEST_F(PursuitAIControlTest, WithoutATargetItLogsWhyAndStaysParked) {
  const NoTargetCase cases[] = {
      {"nothing tagged", "", "Player tag'ine sahip bir nesne bulunamadı."},
      {"tagged without a body", "body", "Player tag'ine sahip nesnede Rigidbody component'i bulunamadı."},
      {"only the chaser tagged", "self", "Player tag'ine sahip bir nesne bulunamadı."},
  };
  for (const NoTargetCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    AddGroundDetection();
    AddTestStrip();
    if (std::string(c.TaggedObject) == "body") GetScene().CreateObject("Marker").Tag = "Player";
    Torvan::CarController& car = AddCar("sports", {0, 0.2f, 0}, {1, 0, 0, 0}, 0.5f);
    if (std::string(c.TaggedObject) == "self") car.GetSceneObject().Tag = "Player";
    _Log.Clear();
    auto* chaser = car.GetSceneObject().AddComponent<PursuitAIControl>();
    chaser->AIConfigAsset = &AddConfig<PursuitAIConfigAsset>("pursuit");
    RunSeconds(6);
    ASSERT_EQ(_Log.Errors().size(), 1u);
    EXPECT_EQ(_Log.Errors()[0], c.Error);
    EXPECT_FALSE(chaser->InPursuit());
    EXPECT_TRUE(chaser->HandBrake());
    EXPECT_EQ(chaser->Vertical(), 0.0f);
  }
}

}  // namespace
