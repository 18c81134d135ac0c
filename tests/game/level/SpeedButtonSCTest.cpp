/*
 * Clicks a speed button twice and checks that the time scale and the image's colour change
 * together, then checks that the component logs an error and disables itself on an object without
 * a Button.
 */
#include <gtest/gtest.h>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "SceneFixture.h"
#include "level/SpeedButtonSC.h"
#include "level/zamanSC.h"

namespace {

const glm::vec4 Red{1, 0, 0, 1};
const glm::vec4 Green{0, 1, 0, 1};

class SpeedButtonSCTest : public TorvanTest::SceneTest {};

TEST_F(SpeedButtonSCTest, TheFirstClickSlowsTheGameToSevenTenthsInGreenAndTheSecondRestoresItInRed) {
  // A leftover scale other than 1, so the 1.0 read after the first frame shows a reset and not the
  // default.
  RuntimeRef().SetTimeScale(0.4f);
  GetScene().CreateObject("Reset").AddComponent<Torvan::zamanSC>();
  Engine::SceneObject& o = GetScene().CreateObject("Slow");
  auto* image = o.AddComponent<Engine::Image>();
  auto* button = o.AddComponent<Engine::Button>();
  auto* speed = o.AddComponent<Torvan::SpeedButtonSC>();
  RunFrames(1);
  // Held by reference, so each check below reads the current scale.
  const float& scale = RuntimeRef().GetTime().TimeScale;
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(image->Color, Red);
  button->OnClick.Invoke();
  EXPECT_EQ(scale, 0.7f);
  EXPECT_EQ(image->Color, Green);
  EXPECT_FALSE(speed->isRed());
  button->OnClick.Invoke();
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(image->Color, Red);
  EXPECT_TRUE(speed->isRed());

  auto* lone = GetScene().CreateObject("NoButton").AddComponent<Torvan::SpeedButtonSC>();
  RunFrames(1);
  EXPECT_TRUE(_Log.HasError("[NoButton] SpeedButtonSC without Button"));
  EXPECT_FALSE(lone->Enabled());
}

}  // namespace
