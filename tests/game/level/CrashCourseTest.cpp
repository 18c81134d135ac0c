#include <algorithm>
#include <cstdint>

#include <glm/common.hpp>

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "engine/Input/InputTestSupport.h"
#include "damage/DamageableObject.h"
#include "level/RagdolYaratCs.h"
#include "menu/CarSelector.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace {

/// The crash course of the repository's content, driven flat out down the middle at its wall in
/// the car chosen in the menu (put back to the first afterwards: the choice lives as long as the
/// program).
class CrashCourseTest : public TorvanTest::SceneTest, public testing::WithParamInterface<int> {
 protected:
  ~CrashCourseTest() override { Torvan::CarSelector::carIndex = 0; }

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

  Outcome DriveAtTheWall(int chosen = 0) {
    Torvan::CarSelector::carIndex = chosen;
    RestartOnRepositoryContent();
    Outcome outcome;
    if (!_Runtime->LoadScene("crashcourse")) return outcome;
    RunFrames(1);
    Engine::SceneObject* engine = GetScene().Find("/Player/Engine");
    if (auto* part = engine ? engine->GetComponent<Torvan::DamageableObject>() : nullptr) {
      part->OnDeathAction.Add([&outcome] { ++outcome.EngineDeaths; });
    }
    // First gear by hand for the pickup's manual box (the automatic ones would take it anyway).
    TorvanTest::ScriptedSource keys;
    _Runtime->GetInput().AddSource(keys);
    keys.Step = [](Engine::Input& in) { in.SetButton("NextGear", true); };
    RunFrames(1);
    keys.Step = [](Engine::Input& in) { in.SetButton("NextGear", false); };
    RunFrames(1);
    _Runtime->GetInput().RemoveSource(keys);
    _Runtime->GetInput().SetAxis("Vertical", 1);
    RunSeconds(14);
    _Runtime->GetInput().SetAxis("Vertical", 0);
    RunSeconds(3);

    Engine::SceneObject* car = GetScene().Find("Player");
    Engine::SceneObject* trigger = GetScene().Find("/Player/CrashTrigger");
    if (!car || !trigger) return outcome;
    auto* script = trigger->GetComponent<Torvan::RagdolYaratCs>();
    auto* controller = car->GetComponent<Torvan::CarController>();
    outcome.Triggered = script && script->hasTriggered();
    outcome.EngineDead = script && script->motorKapat && script->motorKapat->IsDead();
    outcome.SeatedShown = script && script->surucuparca1 && script->surucuparca1->ActiveSelf();
    outcome.Hash = GetScene().Physics()->StateHash();
    if (Engine::SceneObject* canvas = GetScene().Find("Canvas")) {
      const Engine::Transform* help = canvas->GetTransform().Find("Help");
      outcome.EndOfRunShown = help && help->GetSceneObject().ActiveSelf();
    }
    // Thrown clear, the ragdoll is a root of the scene of its own.
    if (Engine::SceneObject* torso = GetScene().Find("/RagdollDriver/Torso")) {
      const glm::vec3 local = car->GetTransform().InverseTransformPoint(torso->GetTransform().Position());
      const Engine::Bounds& bounds = controller->Bounds();
      outcome.TorsoBeyondCar = glm::abs(local - bounds.Center) - bounds.Extents;
      outcome.TorsoAhead = local.z - bounds.Max().z;
    }
    return outcome;
  }
};

TEST_P(CrashCourseTest, DrivenAtTheWallTheCrashThrowsTheDriverOutKillsTheEngineAndEndsTheRun) {
  const Outcome outcome = DriveAtTheWall(GetParam());
  EXPECT_TRUE(outcome.Triggered);
  EXPECT_FALSE(outcome.SeatedShown);
  EXPECT_TRUE(outcome.EngineDead);
  EXPECT_EQ(outcome.EngineDeaths, 1);
  EXPECT_TRUE(outcome.EndOfRunShown);
  const glm::vec3 beyond = outcome.TorsoBeyondCar;
  EXPECT_GT(std::max({beyond.x, beyond.y, beyond.z}), 0.0f) << "the torso ended outside the car";
  EXPECT_GT(outcome.TorsoAhead, 0.0f) << "thrown out forwards, not squeezed out through the roof";
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

// Each car the menu offers: sports, hatchback, pickup.
INSTANTIATE_TEST_SUITE_P(MenuCars, CrashCourseTest, testing::Values(0, 1, 2));

TEST_F(CrashCourseTest, TheSameCrashTwiceEndsInTheSameState) {
  const Outcome first = DriveAtTheWall();
  ASSERT_TRUE(first.Triggered);
  EXPECT_EQ(DriveAtTheWall().Hash, first.Hash);
}

}  // namespace
