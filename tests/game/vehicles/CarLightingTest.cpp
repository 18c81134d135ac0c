// Lamp sets switched together: the blinker's rhythm, signal selection, broken lamps, soft fades
// and a trailer's lighting following the car's.

#include <gtest/gtest.h>

#include "Engine/Data/Asset.h"
#include "LightingFixture.h"

using Torvan::CarLightType;
using Torvan::TurnsStates;

namespace {

using Events = std::vector<std::pair<CarLightType, bool>>;

// Most tests here follow one order: make the vehicle, add its lamps, activate it, then send
// commands to its lighting and look at the lamps. Tests that loop over cases restart the runtime
// first, so that no lamp or running blinker is carried over.
class CarLightingTest : public TorvanTest::LightingTest {
 protected:
  struct Signals {
    Torvan::CarLighting* Lighting;
    Torvan::LightObject* Left;
    Torvan::LightObject* Right;
  };

  Signals MakeSignals(const std::string& name = "Car") {
    Torvan::CarLighting& lighting = MakeVehicle(name);
    Torvan::LightObject& left = AddLamp(lighting, {.Type = CarLightType::TurnLeft});
    Torvan::LightObject& right = AddLamp(lighting, {.Type = CarLightType::TurnRight});
    Activate(lighting);
    return {&lighting, &left, &right};
  }

  // Real seconds from now to each change of the lamp over the next `seconds` of real time.
  std::vector<float> ChangeTimes(const Torvan::LightObject& lamp, float seconds) {
    std::vector<float> changes;
    bool was = lamp.LightIsOn();
    const float start = RuntimeRef().GetTime().UnscaledTime;
    // Measured on the unscaled clock, so that a slowed game shows up as longer gaps between
    // changes. A change is stamped after the frame it appeared in, and so up to one frame late.
    while (RuntimeRef().GetTime().UnscaledTime - start < seconds) {
      RunFrames(1);
      if (lamp.LightIsOn() != was) changes.push_back(RuntimeRef().GetTime().UnscaledTime - start);
      was = lamp.LightIsOn();
    }
    return changes;
  }
};

TEST_F(CarLightingTest, TheBlinkerLightsAtOnceThenTogglesEveryHalfSecondOfGameTime) {
  for (const float timeScale : {1.0f, 0.5f}) {
    Restart();
    RuntimeRef().SetTimeScale(timeScale);
    const Signals car = MakeSignals();
    car.Lighting->TurnsEnable(TurnsStates::Left);
    EXPECT_TRUE(Lit(*car.Left)) << timeScale;
    // Covers 2.1 s of game time at either scale: the toggles at 0.5, 1, 1.5 and 2 s fall inside
    // and the one at 2.5 s does not, which makes four.
    const std::vector<float> changes = ChangeTimes(*car.Left, 2.1f / timeScale);
    ASSERT_EQ(changes.size(), 4u) << timeScale;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      // At half speed the second change is due at 0.5 × 2 / 0.5 = 2 real seconds, against 1 at
      // full speed.
      EXPECT_NEAR(changes[i], 0.5f * static_cast<float>(i + 1) / timeScale, 0.021f) << timeScale << " change " << i;
    }
    EXPECT_FALSE(Lit(*car.Right)) << timeScale;
  }
}

TEST_F(CarLightingTest, SelectingSignalsSwitchesTheRightSidesAndReportsThem) {
  struct Case {
    const char* Name;
    std::vector<TurnsStates> Presses;
    bool LeftLit, RightLit;
    TurnsStates State;
    Events Reported;
  };
  // Reported lists only what subscribers hear. Moving from left to right raises no "left off"
  // event, and hazard is heard only as the right signal although both sides blink.
  const Case cases[] = {
      {"left twice cancels", {TurnsStates::Left, TurnsStates::Left}, false, false, TurnsStates::Off,
       {{CarLightType::TurnLeft, true}, {CarLightType::TurnLeft, false}}},
      {"left then right moves over", {TurnsStates::Left, TurnsStates::Right}, false, true, TurnsStates::Right,
       {{CarLightType::TurnLeft, true}, {CarLightType::TurnRight, true}}},
      {"hazard blinks both, reported as right", {TurnsStates::Alarm}, true, true, TurnsStates::Alarm,
       {{CarLightType::TurnRight, true}}},
      {"hazard twice cancels as right", {TurnsStates::Alarm, TurnsStates::Alarm}, false, false, TurnsStates::Off,
       {{CarLightType::TurnRight, true}, {CarLightType::TurnRight, false}}},
  };
  for (const Case& c : cases) {
    Restart();
    const Signals car = MakeSignals();
    Events& events = Record(*car.Lighting);
    for (const TurnsStates press : c.Presses) {
      car.Lighting->TurnsEnable(press);
      // Shorter than the half second between toggles, so a lit lamp is still in its first blink
      // when the next press or the checks below come.
      RunSeconds(0.2f);
    }
    EXPECT_EQ(Lit(*car.Left), c.LeftLit) << c.Name;
    EXPECT_EQ(Lit(*car.Right), c.RightLit) << c.Name;
    EXPECT_EQ(car.Lighting->CurrentTurnsState(), c.State) << c.Name;
    EXPECT_EQ(events, c.Reported) << c.Name;
    RunSeconds(1.3f);  // a cancelled signal stays dark through what would have been its next blink
    if (c.State == TurnsStates::Off) {
      EXPECT_FALSE(Lit(*car.Left) || Lit(*car.Right)) << c.Name;
    }
  }
}

TEST_F(CarLightingTest, ABrokenLampStaysDarkThroughEverySwitch) {
  for (const bool soft : {false, true}) {
    Restart();
    Torvan::CarLighting& lighting = MakeVehicle();
    Torvan::LightObject& lamp = AddLamp(lighting, {.Type = CarLightType::TurnLeft, .Soft = soft});
    Activate(lighting);
    lighting.TurnsEnable(TurnsStates::Left);
    RunFrames(10);
    ASSERT_TRUE(Lit(lamp)) << soft;

    lamp.Kill();

    EXPECT_TRUE(lamp.LightIsOn()) << soft << ": breaking leaves the state as it was";
    EXPECT_FALSE(lamp.LightGO->GetSceneObject().ActiveSelf()) << soft;
    // Even a request to switch on has to end with the state off once the lamp is dead.
    lamp.Switch(true, false);
    EXPECT_FALSE(lamp.LightIsOn()) << soft << ": a later switch turns a dead lamp off";
    if (soft) {
      EXPECT_EQ(lamp.MaterialBlock(), glm::vec4(1, 1, 1, 1)) << "and fades its glow out";
    }
    // The left signal was never cancelled, so the blinker keeps sending switches through these two
    // seconds, and the lamp must keep its broken glass at each of them.
    for (int blink = 0; blink < 4; ++blink) {
      RunSeconds(0.5f);
      EXPECT_FALSE(Lit(lamp)) << soft << " " << blink;
      EXPECT_EQ(lamp.Renderer()->DrawnMaterial(0), Asset("materials/lamp_broken")) << soft << " " << blink;
    }
    if (soft) {
      // By now the fade begun at white has run down to black, and the later blinks have not
      // started the glow again.
      EXPECT_EQ(lamp.MaterialBlock(), glm::vec4(0, 0, 0, 1));
    }
  }
}

TEST_F(CarLightingTest, MainLightsToggleOnlyWithMainLamps) {
  Torvan::CarLighting& bare = MakeVehicle("Bare");
  Activate(bare);
  // With no main lamp to light, the command must leave the state off as well, not just light
  // nothing.
  bare.SwitchMainLights();
  EXPECT_FALSE(bare.MainLightsIsOn());

  Torvan::CarLighting& lighting = MakeVehicle();
  Torvan::LightObject& lamp = AddLamp(lighting, {});
  Activate(lighting);
  EXPECT_EQ(lamp.Renderer()->DrawnMaterial(0), Asset("materials/lamp_off"));
  lighting.SwitchMainLights();
  EXPECT_TRUE(lighting.MainLightsIsOn());
  EXPECT_TRUE(Lit(lamp));
  EXPECT_EQ(lamp.Renderer()->DrawnMaterial(0), Asset("materials/lamp_on"));
  lighting.SwitchMainLights();
  EXPECT_FALSE(Lit(lamp));
  EXPECT_EQ(lamp.Renderer()->DrawnMaterial(0), Asset("materials/lamp_off"));
}

TEST_F(CarLightingTest, ACoupledTrailerFollowsEveryCommandAndGoesDarkWhenSwitchedOff) {
  Torvan::CarLighting& car = MakeVehicle();
  // The car has one main lamp and no brake, reversing or signal lamps, so those commands must
  // reach the trailer even where the car has nothing of its own to switch.
  AddLamp(car, {});
  Activate(car);
  Torvan::CarLighting& trailer = MakeVehicle("Trailer");
  Torvan::LightObject* lamps[] = {&AddLamp(trailer, {.Type = CarLightType::Main}),
                                  &AddLamp(trailer, {.Type = CarLightType::Brake}),
                                  &AddLamp(trailer, {.Type = CarLightType::Reverse}),
                                  &AddLamp(trailer, {.Type = CarLightType::TurnLeft})};
  Activate(trailer);
  car.SetAdditionalLighting(&trailer);

  car.SwitchMainLights();
  car.SetActiveBrake(true);
  car.SetActiveReverse(true);
  car.TurnsEnable(TurnsStates::Left);
  for (const Torvan::LightObject* lamp : lamps) EXPECT_TRUE(Lit(*lamp)) << static_cast<int>(lamp->CarLightType);
  EXPECT_EQ(trailer.CurrentTurnsState(), TurnsStates::Left);

  // Switched off before uncoupling, since afterwards the car no longer reaches it. The wait of 1.2
  // s spans two blink times, so a blinker left running on the trailer would show.
  trailer.SwithOffAllLights();
  car.SetAdditionalLighting(nullptr);
  RunSeconds(1.2f);
  for (const Torvan::LightObject* lamp : lamps) EXPECT_FALSE(Lit(*lamp)) << static_cast<int>(lamp->CarLightType);

  // This first link is accepted, as the car leads nowhere yet. The second would close the circle,
  // so it is refused with one error and the car stays without a follower.
  trailer.SetAdditionalLighting(&car);
  car.SetAdditionalLighting(&trailer);
  EXPECT_EQ(car.AdditionalLighting(), nullptr) << "a loop would pass commands round for ever";
  EXPECT_EQ(_Log.ErrorCountContaining("lead back to itself"), 1u);
}

TEST_F(CarLightingTest, SoftLampsJumpAtStartAndFadeFromTheirEnds) {
  Torvan::CarLighting& lighting = MakeVehicle();
  Torvan::LightObject& early = AddLamp(lighting, {.Soft = true, .EnableOnStart = true});
  Torvan::LightObject& lamp = AddLamp(lighting, {.Soft = true});
  Activate(lighting);
  RunFrames(1);
  EXPECT_TRUE(Lit(early));
  EXPECT_EQ(early.MaterialBlock(), glm::vec4(2)) << "on from its first frame at full glow, unfaded";
  EXPECT_EQ(lamp.Renderer()->DrawnMaterial(0), Asset("materials/lamp_on")) << "a soft lamp keeps its lit glass";

  lamp.Switch(true, false);
  // Two frames are enough to start the fade but not to finish it, so the glow must lie strictly
  // between dark and its full value of 2.
  RunFrames(2);
  EXPECT_GT(lamp.MaterialBlock().r, 0.0f);
  EXPECT_LT(lamp.MaterialBlock().r, 2.0f) << "fading in";
  lamp.Switch(false, false);
  // Read without a frame in between, so the jump to white has to happen inside Switch itself.
  EXPECT_EQ(lamp.MaterialBlock(), glm::vec4(1, 1, 1, 1)) << "the fade out starts from white, not half-lit";
  RunSeconds(0.6f);
  EXPECT_EQ(lamp.MaterialBlock(), glm::vec4(0, 0, 0, 1));
  // Once the fade is over its coroutine must be gone, while the black glow it ended on stays set
  // on the renderer.
  EXPECT_FALSE(lamp.SoftSwitchCoroutine());
  ASSERT_TRUE(lamp.Renderer()->EmissionOverride().has_value());
  EXPECT_EQ(*lamp.Renderer()->EmissionOverride(), glm::vec4(0, 0, 0, 1));
}

}  // namespace

namespace {

TEST_F(CarLightingTest, EachCloneOfAnAuthoredCarSwitchesOnlyItsOwnLamps) {
  // LightGO is written as a path through the template's own root, so each clone has to end up with
  // its own Beam and not share one.
  WriteContent("templates/lit_car", R"({"type": "Template", "root": {"name": "LitCar",
    "components": [{"type": "CarLighting", "TurnsSwitchHalfRepeatTime": 0.25}],
    "children": [
      {"name": "Head", "components": [{"type": "LightObject", "CarLightType": "Main", "LightGO": "/LitCar/Head/Beam"}],
       "children": [{"name": "Beam", "components": [{"type": "Light", "Type": "Spot"}]}]},
      {"name": "Left", "components": [{"type": "LightObject", "CarLightType": "TurnLeft"}]}]}})");
  Restart();
  auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/lit_car");
  ASSERT_NE(tpl, nullptr);
  Engine::SceneObject* first = GetScene().Instantiate(*tpl->Root(), {0, 0, 0}, {1, 0, 0, 0});
  Engine::SceneObject* second = GetScene().Instantiate(*tpl->Root(), {5, 0, 0}, {1, 0, 0, 0});
  // One frame lets the lamps join their car's lighting before MainLights is read.
  RunFrames(1);
  auto* lighting = first->GetComponent<Torvan::CarLighting>();
  auto* other = second->GetComponent<Torvan::CarLighting>();
  ASSERT_EQ(lighting->MainLights.size(), 1u);
  EXPECT_FLOAT_EQ(other->TurnsSwitchHalfRepeatTime, 0.25f);
  EXPECT_FALSE(lighting->MainLights[0]->LightGO->GetSceneObject().ActiveSelf()) << "dark until switched";

  lighting->SwitchMainLights();

  EXPECT_TRUE(Lit(*lighting->MainLights[0].Get()));
  EXPECT_FALSE(Lit(*other->MainLights[0].Get()));
  // Different light objects prove that the authored path was resolved separately for each clone.
  EXPECT_NE(other->MainLights[0]->LightGO.Get(), lighting->MainLights[0]->LightGO.Get());
  // The message is built only when the check fails, and then the list has an entry for front() to
  // return.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

}  // namespace
