#include <algorithm>
#include <cstdint>

#include <glm/common.hpp>

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "damage/DamageableObject.h"
#include "level/RagdolYaratCs.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace {

/// The crash course of the repository's content, driven flat out down the middle at its wall.
class CrashCourseTest : public TorvanTest::SceneTest {
 protected:
  struct Outcome {
    bool Triggered = false;
    bool EngineDead = false;
    int EngineDeaths = 0;
    bool SeatedShown = true;
    bool EndOfRunShown = false;  // the restart and menu buttons, a few seconds after the crash
    /// m, the torso's place in the car's frame less the car's box: positive on an axis where it
    /// lies beyond the box.
    glm::vec3 TorsoBeyondCar{0};
    float TorsoAhead = 0;  // m ahead of the car's front
    std::uint64_t Hash = 0;
  };

  Outcome DriveAtTheWall() {
    RestartOnRepositoryContent();
    Outcome outcome;
    if (!_Runtime->LoadScene("crashcourse")) return outcome;
    RunFrames(1);
    Engine::SceneObject* engine = GetScene().Find("/Player/Engine");
    if (auto* part = engine ? engine->GetComponent<Torvan::DamageableObject>() : nullptr) {
      part->OnDeathAction.Add([&outcome] { ++outcome.EngineDeaths; });
    }
    _Runtime->GetInput().SetAxis("Vertical", 1);
    RunSeconds(14);
    _Runtime->GetInput().SetAxis("Vertical", 0);
    RunSeconds(3);

    Engine::SceneObject* car = GetScene().Find("Player");
    Engine::SceneObject* trigger = GetScene().Find("/Player/CrashTrigger");
    Engine::SceneObject* torso = GetScene().Find("/RagdollDriver/Torso");
    if (!car || !trigger || !torso) return outcome;
    auto* script = trigger->GetComponent<Torvan::RagdolYaratCs>();
    auto* controller = car->GetComponent<Torvan::CarController>();
    outcome.Triggered = script && script->hasTriggered();
    outcome.EngineDead = script && script->motorKapat && script->motorKapat->IsDead();
    outcome.SeatedShown = script && script->surucuparca1 && script->surucuparca1->ActiveSelf();
    const glm::vec3 local = car->GetTransform().InverseTransformPoint(torso->GetTransform().Position());
    const Engine::Bounds& bounds = controller->Bounds();
    outcome.TorsoBeyondCar = glm::abs(local - bounds.Center) - bounds.Extents;
    outcome.TorsoAhead = local.z - bounds.Max().z;
    outcome.Hash = GetScene().Physics()->StateHash();
    if (Engine::SceneObject* canvas = GetScene().Find("Canvas")) {
      const Engine::Transform* help = canvas->GetTransform().Find("Help");
      outcome.EndOfRunShown = help && help->GetSceneObject().ActiveSelf();
    }
    return outcome;
  }
};

TEST_F(CrashCourseTest, DrivenAtTheWallTheCrashThrowsTheDriverOutAndKillsTheEngineTheSameEachRun) {
  const Outcome first = DriveAtTheWall();
  EXPECT_TRUE(first.Triggered);
  EXPECT_FALSE(first.SeatedShown);
  EXPECT_TRUE(first.EngineDead);
  EXPECT_EQ(first.EngineDeaths, 1);
  EXPECT_TRUE(first.EndOfRunShown);
  const glm::vec3 beyond = first.TorsoBeyondCar;
  EXPECT_GT(std::max({beyond.x, beyond.y, beyond.z}), 0.0f) << "the torso ended outside the car";
  EXPECT_GT(first.TorsoAhead, 0.0f) << "thrown out forwards, not squeezed out through the roof";
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  const Outcome second = DriveAtTheWall();
  EXPECT_EQ(second.Hash, first.Hash);
}

}  // namespace
