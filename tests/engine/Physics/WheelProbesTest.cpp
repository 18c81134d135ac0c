// A vehicle's wheels share one broadphase query for their ground probes: the hits must be the
// ones each probe finds walking the broadphase alone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChassisFixture.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"

using namespace Engine;

namespace {

class WheelProbesTest : public TorvanTest::ChassisTest {
 protected:
  // Two chassis driving over the seams of four ground tiles, a plank sliding under one of them
  // and a crate dropped onto the other's path: every step's hits and the whole state, in order.
  std::vector<std::string> Drive(bool share) {
    Restart();
    World().Settings.ShareWheelProbes = share;
    for (int x = 0; x < 2; ++x) {
      for (int z = 0; z < 2; ++z) AddBoxGround({x * 8.0f - 4, 0, z * 8.0f - 4}, {1, 0, 0, 0}, {8, 1, 8});
    }
    const TorvanTest::Chassis left = SpawnChassis({-2, 0.6f, -6});
    const TorvanTest::Chassis right = SpawnChassis({2, 0.6f, -6});
    SceneObject& plank = GetScene().CreateObject("Plank");
    plank.GetTransform().SetPosition({-6, 0.1f, -2});
    plank.AddComponent<BoxCollider>()->Size = {3, 0.1f, 0.6f};
    auto* body = plank.AddComponent<Rigidbody>();
    body->Mass = 20;
    SceneObject& crate = GetScene().CreateObject("Crate");
    crate.GetTransform().SetPosition({2, 2, 0});
    crate.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
    crate.AddComponent<Rigidbody>()->Mass = 30;
    std::vector<std::string> trace;
    for (int step = 0; step < 150; ++step) {
      left.SetMotorTorque(200);
      right.SetMotorTorque(200);
      if (step == 20) body->SetVelocity({6, 0, 0});
      Step(1);
      std::string line = std::to_string(World().StateHash());
      for (const TorvanTest::Chassis* chassis : {&left, &right}) {
        for (const WheelCollider* wheel : chassis->Wheels) {
          WheelHit hit;
          line += wheel->GetGroundHit(hit) && hit.HitCollider ? " " + hit.HitCollider->GetSceneObject().Name : " -";
        }
      }
      trace.push_back(line);
    }
    return trace;
  }
  PhysicsWorld& World() { return RuntimeRef().Physics(); }
};

TEST_F(WheelProbesTest, SharedProbesHitWhatEachProbeFindsAlone) {
  const std::vector<std::string> alone = Drive(false);
  const std::vector<std::string> shared = Drive(true);
  ASSERT_EQ(alone.size(), shared.size());
  for (std::size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(alone[i], shared[i]) << "step " << i;
  // The drive crossed something besides the ground, or the comparison shows little.
  bool crossed = false;
  for (const std::string& line : shared) crossed |= line.find("Plank") != std::string::npos;
  EXPECT_TRUE(crossed);
}

}  // namespace
