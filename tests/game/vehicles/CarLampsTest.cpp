// The cars as authored: their lamps join the right sets, light the road at night, follow the
// driver's brake and signals, and a broken lamp stays dark.

#include <string>

#include <gtest/gtest.h>

#include "Engine/Render/Light.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "engine/Input/InputTestSupport.h"
#include "Engine/Scene/Scene.h"
#include "level/MainLightsOnStart.h"
#include "player/CarStateUI.h"
#include "vehicles/CarController.h"
#include "vehicles/CarLighting.h"
#include "vehicles/LightObject.h"

namespace {

// Loads the night level with its authored cars and checks that lamp sets, light sources and HUD
// icons follow the level's lighting and the player's input. Input comes from a scripted source, so
// a held axis or tapped button takes effect only as frames run. Two readings are kept apart:
// LightIsOn is the lamp's own state, while Shines asks whether its light source is active in the
// scene. State carries over within a test, so the order of its steps matters.
class CarLampsTest : public TorvanTest::SceneTest {
 protected:
  CarLampsTest() {
    RestartOnRepositoryContent();
    // A failed load ends the setup before the keys are attached, which leaves it to the null
    // checks in the tests to report it.
    if (!_Runtime->LoadScene("nightdrive")) return;
    _Runtime->GetInput().AddSource(_Keys);
    RunFrames(20);
  }

  Torvan::CarLighting* LightingOf(const char* car) {
    Engine::SceneObject* object = GetScene().Find(car);
    return object ? object->GetComponent<Torvan::CarLighting>() : nullptr;
  }

  /// The pedal axis held at `value` for `frames` frames.
  void HoldVertical(float value, int frames) {
    for (int i = 0; i < frames; ++i) {
      _Keys.Step = [value](Engine::Input& in) { in.SetAxis("Vertical", value); };
      RunFrames(1);
    }
  }

  /// One press of a named button, as a bound key or control gives it.
  void Tap(const char* button) {
    // Press and release get a frame each, so two taps in a row count as two separate presses.
    _Keys.Step = [button](Engine::Input& in) { in.SetButton(button, true); };
    RunFrames(1);
    _Keys.Step = [button](Engine::Input& in) { in.SetButton(button, false); };
    RunFrames(1);
  }

  static bool AllLit(const std::vector<Engine::Handle<Torvan::LightObject>>& lamps) {
    for (const auto& lamp : lamps) {
      if (!lamp->LightIsOn()) return false;
    }
    // An empty set is not lit, so a car without lamps cannot pass this check; AllDark does accept
    // an empty set.
    return !lamps.empty();
  }
  static bool AllDark(const std::vector<Engine::Handle<Torvan::LightObject>>& lamps) {
    for (const auto& lamp : lamps) {
      if (lamp->LightIsOn()) return false;
    }
    return true;
  }
  /// The lamp's light source is active in the scene (absent sources count as dark).
  static bool Shines(const Torvan::LightObject& lamp) {
    const Engine::Light* light = lamp.LightGO.Get();
    return light && light->GetSceneObject().ActiveInHierarchy();
  }

  TorvanTest::ScriptedSource _Keys;
};

TEST_F(CarLampsTest, EveryCarHasTwoLampsInEachSetAndItsHeadLampsShineAtNight) {
  for (const char* car : {"Player", "Hatchback", "Pickup"}) {
    const Torvan::CarLighting* lighting = LightingOf(car);
    ASSERT_NE(lighting, nullptr) << car;
    EXPECT_EQ(lighting->MainLights.size(), 2u) << car;
    EXPECT_EQ(lighting->BrakeLights.size(), 2u) << car;
    EXPECT_EQ(lighting->LeftTurnLights.size(), 2u) << car;
    EXPECT_EQ(lighting->RightTurnLights.size(), 2u) << car;
    EXPECT_EQ(lighting->ReverseLights.size(), 2u) << car;
    EXPECT_EQ(lighting->Car(), GetScene().Find(car)->GetComponent<Torvan::CarController>()) << car;
    EXPECT_TRUE(lighting->MainLightsIsOn()) << car << ": the night level switches the head lamps on";
    for (const auto& lamp : lighting->MainLights) EXPECT_TRUE(Shines(*lamp)) << car << " " << lamp->GetSceneObject().Name;
    for (const auto& lamp : lighting->BrakeLights) EXPECT_FALSE(Shines(*lamp)) << car << ": parked, no brake";
  }
}

TEST_F(CarLampsTest, ThePlayersKeysDriveTheLampsAndABrokenHeadLampStaysDark) {
  Torvan::CarLighting* lighting = LightingOf("Player");
  ASSERT_NE(lighting, nullptr);
  ASSERT_TRUE(lighting->MainLightsIsOn());

  HoldVertical(1, 50);
  EXPECT_TRUE(AllDark(lighting->BrakeLights)) << "driving off";
  // The car is still rolling forward after 50 frames of throttle, so the negative axis brakes
  // here.
  HoldVertical(-1, 5);
  EXPECT_TRUE(AllLit(lighting->BrakeLights)) << "braking";
  EXPECT_TRUE(Shines(*lighting->BrakeLights.front()));
  HoldVertical(0, 5);
  EXPECT_TRUE(AllDark(lighting->BrakeLights)) << "brake released";

  Tap("AlarmTurn");
  EXPECT_EQ(lighting->CurrentTurnsState(), Torvan::TurnsStates::Alarm);
  EXPECT_TRUE(AllLit(lighting->LeftTurnLights) && AllLit(lighting->RightTurnLights)) << "hazard: both sides at once";
  // The signals change about every half second. Counted from the tap, the checks fall at 0.5 s
  // (dark), 0.7 s (HUD dark) and 1.0 s (lit again), so changing one wait shifts all the later
  // ones.
  RunSeconds(0.5f);
  EXPECT_TRUE(AllDark(lighting->LeftTurnLights) && AllDark(lighting->RightTurnLights)) << "half a second later";
  const Torvan::CarStateUI* hud = GetScene().FindObjectOfType<Torvan::CarStateUI>();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->MainLightsIcon->Color.a, 1) << "the HUD shows the head lamps on";
  RunSeconds(0.2f);
  EXPECT_EQ(hud->LeftTurnIcon->Color.a, 0) << "the HUD's signals blink with the lamps";
  RunSeconds(0.3f);
  EXPECT_EQ(hud->LeftTurnIcon->Color.a, 1);
  EXPECT_EQ(hud->RightTurnIcon->Color.a, 1);
  Tap("AlarmTurn");
  EXPECT_EQ(lighting->CurrentTurnsState(), Torvan::TurnsStates::Off);

  Torvan::LightObject& lamp = *lighting->MainLights.front();
  lamp.Kill();
  RunFrames(1);
  EXPECT_FALSE(Shines(lamp)) << "broken while lit";
  // Switches the head lamps off and on again. The set as a whole reports on, although the killed
  // lamp stays out.
  Tap("SwitchLights");
  Tap("SwitchLights");
  EXPECT_TRUE(lighting->MainLightsIsOn());
  EXPECT_FALSE(lamp.LightIsOn()) << "a broken lamp cannot come on again";
  EXPECT_FALSE(Shines(lamp));
  EXPECT_TRUE(Shines(*lighting->MainLights.back())) << "the other head lamp still shines";
}

}  // namespace
