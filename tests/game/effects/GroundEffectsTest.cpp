// The grounds as authored: a car sliding on the default asphalt throws the ground's tyre smoke
// and lays skid marks.

#include <gtest/gtest.h>

#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "engine/Input/InputTestSupport.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundConfig.h"
#include "vehicles/Wheel.h"

namespace {

class GroundEffectsTest : public TorvanTest::SceneTest {};

// Regression: a ground's particles named by path resolved to the object's transform, not its
// particle system, so no wheel ever smoked on a ground authored in a data file.
TEST_F(GroundEffectsTest, AHandBrakeSlideOnAsphaltThrowsTheGroundsTyreSmoke) {
  RestartOnRepositoryContent();
  ASSERT_TRUE(_Runtime->LoadScene("freedrive"));
  TorvanTest::ScriptedSource pedals;
  _Runtime->GetInput().AddSource(pedals);
  const auto* car = GetScene().Find("Player")->GetComponent<Torvan::CarController>();
  ASSERT_NE(car, nullptr);
  const Engine::ParticleSystem* smoke = nullptr;
  std::size_t mostSmoke = 0;
  // Full throttle, then a 1.2 s hand-brake turn while still on the asphalt tile of the start.
  for (int frame = 0; frame < 240; ++frame) {
    const float t = static_cast<float>(frame) * 0.02f;
    pedals.Step = [t](Engine::Input& in) {
      in.SetAxis("Vertical", 1);
      const bool turning = t > 3.4f && t < 4.6f;
      in.SetAxis("Horizontal", turning ? 1.0f : 0.0f);
      in.SetButton("HandBrake", turning);
    };
    RunFrames(1);
    for (const auto& wheel : car->Wheels) {
      const Torvan::GroundConfigPtr ground = wheel->CurrentGroundConfig();
      if (!smoke && ground && wheel->HasSideSlip()) smoke = ground->SlipParticles.Get();
    }
    if (smoke) mostSmoke = std::max(mostSmoke, smoke->ParticleCount());
  }
  ASSERT_NE(smoke, nullptr) << "a sliding wheel on the default ground has smoke to throw";
  EXPECT_GT(mostSmoke, 20u) << "one puff per sliding wheel per frame";
}

}  // namespace
