/*
 * Drives a car with the scripted driver and compares the desktop display with the car's own state
 * after each step: speed, gear, revs, turbo, boost and the warning lamps. The expected values are
 * computed from the car and from the display's public settings, so a change of the template's
 * authored angles or colours does not break the tests. Frames last 0.02 s, and the timing checks
 * count in those steps. The car has to exist before the display is bound to it.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "Engine/Physics/Rigidbody.h"
#include "HudFixture.h"
#include "common/B.h"
#include "common/C.h"

namespace {

using Torvan::CarStateUI;
using Torvan::RpmState;
using HudTest = TorvanTest::HudTest;

/// The speed (m/s) whose km/h value in float arithmetic is exactly `kph`.
float MetresPerSecondFor(float kph) {
  // The division may land a rounding step away from the wanted value. The first loop climbs float
  // by float until the product is at least kph, the second comes down until it is at most kph. If
  // no float hits the value exactly the result stays just below, which is why the caller asserts
  // equality.
  float v = kph / Torvan::C::KPHMult;
  while (v * Torvan::C::KPHMult < kph) v = std::nextafter(v, 1e9f);
  while (v * Torvan::C::KPHMult > kph) v = std::nextafter(v, 0.0f);
  return v;
}

/// Degrees of a rotation about the view axis.
float ViewAngle(const Engine::Transform& t) {
  // For a turn by angle a about z, q.z is sin(a/2) and q.w is cos(a/2), so twice their arctangent
  // gives a back. At 90 degrees both are 0.707, and the result is 2 x 45. It holds only while x
  // and y are zero.
  const glm::quat q = t.LocalRotation();
  return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

TEST_F(HudTest, SpeedTextRoundsHalfwaySpeedsToEvenAndRefreshesAtItsInterval) {
  Torvan::CarController& car = SpawnCar("sports");
  CarStateUI& ui = SpawnHud(&car);
  auto* speed = Widget<Engine::Text>(ui, "Tacho/Speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(Widget<Engine::Text>(ui, "Tacho/Unit")->Text, "kmh");
  // The two halfway values show the rule: 13.5 goes up to 14 and 12.5 down to 12, each to the even
  // neighbour.
  const struct {
    float Kph;
    const char* Shown;
  } cases[] = {{13.5f, "14"}, {12.5f, "12"}, {12.4f, "12"}, {0, "0"}};
  for (const auto& c : cases) {
    const float v = MetresPerSecondFor(c.Kph);
    ASSERT_EQ(v * Torvan::C::KPHMult, c.Kph) << "the test needs an exact halfway value";
    car.RB()->SetVelocity({0, 0, v});
    RunFrames(1);
    EXPECT_EQ(speed->Text, c.Shown) << c.Kph << " km/h";
  }

  // In 2 s an interval of 0.5 s allows four refreshes. The limits of 3 and 5 leave room for where
  // the interval starts, while a refresh on each frame would give far more changes.
  ui.UpdateSpeedTime = 0.5f;
  Driver().Set(1, 0);
  int changes = 0;
  std::string last = speed->Text;
  for (int frame = 0; frame < 100; ++frame) {  // 2 s
    RunFrames(1);
    if (speed->Text != last) ++changes;
    last = speed->Text;
  }
  EXPECT_GE(changes, 3);
  EXPECT_LE(changes, 5) << "about twice a second";
}

TEST_F(HudTest, TheUnitCaptionFollowsTheMeasurementSystem) {
  Torvan::CarController& car = SpawnCar("hatchback");
  Torvan::B::GameSettings()->EnumMeasurementSystem = Torvan::MeasurementSystem::Mile;
  CarStateUI& miles = SpawnHud(&car);
  EXPECT_EQ(Widget<Engine::Text>(miles, "Tacho/Unit")->Text, "mph");
  // Put back to kilometres, which the speed test expects for its caption and its values.
  Torvan::B::GameSettings()->EnumMeasurementSystem = Torvan::MeasurementSystem::KM;
}

TEST_F(HudTest, GearShowsRNAndDigitsAndNOnceDuringAShift) {
  Torvan::CarController& car = SpawnCar("sports");
  // With the automatic gearbox off, the gear changes only when the test asks for it.
  car.Gearbox.AutomaticGearBox = false;
  CarStateUI& ui = SpawnHud(&car);
  auto* gear = Widget<Engine::Text>(ui, "Tacho/Gear");
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(CarStateUI::GearText(-1), "R");
  EXPECT_EQ(CarStateUI::GearText(0), "N");
  EXPECT_EQ(CarStateUI::GearText(3), "3");

  // Returns the text seen one frame into the shift, or "N" if the shift is already over by then.
  // It waits up to a second for the shift to end, and one further frame lets the display show the
  // new gear.
  auto shift = [&](bool up) {
    up ? car.NextGear() : car.PrevGear();
    RunFrames(1);
    const std::string during = car.InChangeGear() ? gear->Text : "N";
    RunUntil(1, [&] { return !car.InChangeGear(); });
    RunFrames(1);
    return during;
  };
  while (car.CurrentGear() > 0) shift(false);
  RunFrames(1);
  EXPECT_EQ(gear->Text, "N");
  EXPECT_EQ(shift(false), "N") << "neutral to reverse";
  EXPECT_EQ(gear->Text, "R");
  EXPECT_EQ(shift(true), "N") << "reverse to neutral";
  EXPECT_EQ(gear->Text, "N");
  for (const char* expected : {"1", "2", "3"}) {
    EXPECT_EQ(shift(true), "N") << "while shifting into " << expected;
    EXPECT_EQ(gear->Text, expected);
  }
}

TEST_F(HudTest, RevZonesSwitchAt1500And300BelowTheCutOff) {
  // With the cut-off at 7000 the borders lie at 6700 and 5500. A value exactly on a border belongs
  // to the lower zone.
  const struct {
    float Rpm;
    RpmState Zone;
  } cases[] = {{6701, RpmState::High}, {6700, RpmState::Medium}, {5501, RpmState::Medium}, {5500, RpmState::Low}, {0, RpmState::Low}};
  for (const auto& c : cases) EXPECT_EQ(CarStateUI::RpmStateFor(c.Rpm, 7000), c.Zone) << c.Rpm;
}

TEST_F(HudTest, TheColourBlendReachesItsTargetInATenthOfASecondOnGearNeedleAndRing) {
  Torvan::CarController& car = SpawnCar("sports");
  CarStateUI& ui = SpawnHud(&car);
  const glm::vec4 start = ui.CurrentGearText->Color;
  const glm::vec4 target{1, 0, 0, 1};
  ui.StartRoutine(ui.DoSetColor(target));  // first step at once: t = 0.02 s x 10
  const glm::vec4 fifth = start + (target - start) * 0.2f;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ui.CurrentGearText->Color[i], fifth[i], 1e-4f);
  // Each frame adds another 0.2 to the 0.2 of the first step, so the blend is full after four more
  // frames and the fifth is spare. The colours must then equal the target exactly.
  RunFrames(5);
  // The casts give text and images one common type, which the braced list needs.
  for (const Engine::Graphic* g : {static_cast<Engine::Graphic*>(ui.CurrentGearText.Get()),
                                   static_cast<Engine::Graphic*>(ui.ArrowImage.Get()),
                                   static_cast<Engine::Graphic*>(ui.GearCircleImage.Get())}) {
    EXPECT_EQ(g->Color, target) << g->GetSceneObject().Name;
  }
  EXPECT_FALSE(ui.SetColorCoroutine());
}

TEST_F(HudTest, NeedleFillAndZoneColourFollowTheRevs) {
  Torvan::CarController& car = SpawnCar("sports");
  CarStateUI& ui = SpawnHud(&car);
  RunFrames(1);
  EXPECT_EQ(ui.CurrentRpmState(), RpmState::Low);
  EXPECT_EQ(ui.ArrowImage->Color, ui.LowRpmColor) << "authored colour kept while low";
  auto zoneColour = [&] {
    switch (ui.CurrentRpmState()) {
      case RpmState::High: return ui.HighRpmColor;
      case RpmState::Medium: return ui.MediumRpmColor;
      default: return ui.LowRpmColor;
    }
  };
  Driver().Set(1, 0);
  int settledMedium = 0;
  for (int frame = 0; frame < 300; ++frame) {
    RunFrames(1);
    EXPECT_EQ(ui.CurrentRpmState(), CarStateUI::RpmStateFor(car.EngineRPM(), car.Engine.CutOffRPM));
    // During a blend the colour lies between two zones, so it is compared only once the routine
    // has ended.
    if (ui.SetColorCoroutine()) continue;
    EXPECT_EQ(ui.ArrowImage->Color, zoneColour()) << "a finished blend leaves the zone's colour";
    EXPECT_EQ(ui.CurrentGearText->Color, zoneColour());
    // Counted to prove that the colour checks also ran in the medium zone and not just at low
    // revs.
    settledMedium += ui.CurrentRpmState() == RpmState::Medium ? 1 : 0;
  }
  EXPECT_GT(settledMedium, 0) << "the revs reached the medium zone";
  // Needle and fill use the fraction of MaxRPM, whereas the zones above are measured from
  // CutOffRPM.
  const float a = std::clamp(car.EngineRPM() / car.Engine.MaxRPM, 0.0f, 1.0f);
  EXPECT_NEAR(ui.FillTachometrImage->FillAmount, ui.ZeroRpmFill + a * (ui.MaxRpmFill - ui.ZeroRpmFill), 1e-5f);
  const float angle = ui.ZeroRpmArrowAngle + (ui.MaxRpmArrowAnle - ui.ZeroRpmArrowAngle) * a;
  // The remainder brings the difference into -180 to 180 degrees, so angles a full turn apart
  // count as equal.
  EXPECT_NEAR(std::remainder(ViewAngle(*ui.ArrowRotateTransform) - angle, 360.0f), 0.0f, 0.05f);
}

TEST_F(HudTest, TurboAndBoostGaugesShowOnlyForCarsThatHaveThem) {
  for (const char* name : {"sports", "hatchback"}) {
    // Each car gets a new scene, so the first car and its display cannot affect the second.
    Fresh();
    Torvan::CarController& car = SpawnCar(name);
    CarStateUI& ui = SpawnHud(&car);
    EXPECT_EQ(ui.TurboStateGO->ActiveSelf(), car.Engine.EnableTurbo) << name;
    EXPECT_EQ(ui.BoostStateGO->ActiveSelf(), car.Engine.EnableBoost) << name;
    // The rest reads the boost reserve as a fraction of the car's full amount, which needs a car
    // with boost.
    if (!car.Engine.EnableBoost) continue;
    Driver().BoostHeld = true;
    Driver().Set(1, 0);
    RunSeconds(1);
    const float reserve = std::clamp(car.BoostAmount() / car.Engine.BoostAmount, 0.0f, 1.0f);
    EXPECT_LT(reserve, 1.0f) << "boost was used";
    EXPECT_NEAR(ui.BoostFillImage->FillAmount, ui.ZeroBoostFillAmount + reserve * (ui.MaxBoostFillAmount - ui.ZeroBoostFillAmount), 1e-5f);
    const float turbo = ui.ZeroTurboAngle + (ui.MaxTurboAngle - ui.ZeroTurboAngle) * std::clamp(car.CurrentTurbo(), 0.0f, 1.0f);
    EXPECT_NEAR(std::remainder(ViewAngle(*ui.TurboArrowTransform) - turbo, 360.0f), 0.0f, 0.05f);
  }
}

TEST_F(HudTest, LampsLightWhileTheirAidWorksAndFadeOutInATenthOfASecond) {
  Torvan::CarController& car = SpawnCar("sports");
  CarStateUI& ui = SpawnHud(&car);
  const glm::vec4 authored = ui.HandbrakeIcon->Color;
  EXPECT_EQ(authored.a, 0.0f) << "dark after binding";
  // Alpha holds the value from the frame before, which the fade is measured against; LitFrames
  // counts how long the aid was at work.
  struct Lamp {
    Engine::Image* Icon;
    std::function<bool()> Lit;
    float Alpha = 0;
    int LitFrames = 0;
  } lamps[] = {{ui.HandbrakeIcon.Get(), [&] { return car.InHandBrake(); }},
               {ui.ABSIcon.Get(), [&] { return car.ABSIsActive(); }},
               {ui.TCSIcon.Get(), [&] { return car.Steer.TCS > 0 && car.TCSMultiplayer() < 1; }}};
  // Launch, hand-brake turn, then a stop from speed: each aid works for a while.
  const struct {
    float Seconds, Throttle, Brake;
    bool Hand;
  } script[] = {{2.5f, 1, 0, false}, {0.5f, 0, 0, true}, {0.3f, 0, 0, false}, {1.5f, 1, 0, false}, {1.5f, 0, 1, false}, {0.3f, 0, 0, false}};
  for (const auto& step : script) {
    Driver().Set(step.Throttle, step.Brake, 0, step.Hand);
    for (int frame = 0; frame < static_cast<int>(step.Seconds / 0.02f); ++frame) {
      RunFrames(1);
      for (Lamp& lamp : lamps) {
        // A lit lamp jumps to full alpha at once. Once its aid stops it loses 0.02 / 0.1 = 0.2 per
        // frame, going 0.8, 0.6, 0.4, 0.2, 0, and does not fall below zero.
        const float expected = lamp.Lit() ? 1.0f : std::max(0.0f, lamp.Alpha - 0.2f);
        EXPECT_NEAR(lamp.Icon->Color.a, expected, 1e-5f) << lamp.Icon->GetSceneObject().GetTransform().Parent()->GetSceneObject().Name;
        // Taken from the icon rather than from the expected value, so small rounding differences
        // do not add up over the script.
        lamp.Alpha = lamp.Icon->Color.a;
        lamp.LitFrames += lamp.Lit() ? 1 : 0;
      }
    }
  }
  EXPECT_GT(lamps[0].LitFrames, 0) << "the hand brake was held";
  EXPECT_EQ(glm::vec3(ui.HandbrakeIcon->Color), glm::vec3(authored)) << "only alpha changes";
}

}  // namespace
