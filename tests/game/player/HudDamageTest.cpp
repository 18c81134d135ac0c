/*
 * Binds the desktop display to a vehicle and checks its damage diagram: icon colours, icon
 * placement, and the health subscriptions that link each part to its icon. Damage dealt to a wheel
 * or the engine reaches the icon through the part's health event, so the tests hit the part and
 * read the colour straight away. Binding creates one icon per wheel from a hidden template icon,
 * and binding again has to replace icons and subscriptions alike. The last tests bind vehicles or
 * displays that lack some of these pieces.
 */
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "Engine/Physics/Rigidbody.h"
#include "Engine/UI/RectTransform.h"
#include "HudFixture.h"
#include "vehicles/Wheel.h"

namespace {

using Torvan::CarStateUI;
using HudDamageTest = TorvanTest::HudTest;

TEST_F(HudDamageTest, PartColoursAreFullDeadOrABlendOfLowAndHigh) {
  Torvan::CarController& car = SpawnCar("sports");
  CarStateUI& ui = SpawnHud(&car);
  ui.FullHPPartColor = {0, 0, 1, 1};
  ui.HightHPPartColor = {0, 1, 0, 1};
  ui.LowHPPartColor = {1, 0, 0, 1};
  ui.DeadPartColor = {0.2f, 0.2f, 0.2f, 1};
  Torvan::Wheel& wheel = *car.Wheels[0];
  Engine::Image& icon = *ui.WheelImages()[0];
  // Called directly because nothing has been damaged yet, so no health event has painted the icon
  // with the colours set above.
  ui.OnChangeHealthPart(&wheel, &icon);
  EXPECT_EQ(icon.Color, ui.FullHPPartColor) << "an undamaged part shows the full colour, not the high one";
  // The hits add up on one wheel. The first leaves half its health, which mixes low red and high
  // green to (0.5, 0.5, 0); the second takes more than is left and has to give the dead colour.
  const struct {
    float Damage;
    glm::vec4 Color;
  } hits[] = {{wheel.Health * 0.5f, {0.5f, 0.5f, 0, 1}}, {wheel.Health, {0.2f, 0.2f, 0.2f, 1}}};
  for (const auto& hit : hits) {
    wheel.SetDamage(hit.Damage);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(icon.Color[i], hit.Color[i], 1e-5f) << "after " << hit.Damage;
  }
  Torvan::DamageableObject& engine = *car.EngineDamageableObject;
  engine.SetDamage(engine.Health * 0.25f);
  // A quarter of the health is gone, so the blend is 75% green and 25% red, which makes the red
  // channel 0.25.
  EXPECT_NEAR(ui.EngineImage->Color.r, 0.25f, 1e-5f) << "the engine icon follows the engine part";
  // NaN compares false with every number, so a plain range check could let it slip into the blend.
  EXPECT_EQ(CarStateUI().PartColor(std::nanf("")), glm::vec4(0)) << "NaN reads as dead";
}

TEST_F(HudDamageTest, WheelIconsFormATopViewWithTheOutermostWheelOnTheRim) {
  Torvan::CarController& car = SpawnCar("sports");
  CarStateUI& ui = SpawnHud(&car);
  ASSERT_EQ(ui.WheelImages().size(), car.Wheels.size());
  EXPECT_EQ(ui.ActionsCount(), car.Wheels.size() + 1) << "every wheel and the engine";
  EXPECT_FALSE(ui.WheelImageRef->GetSceneObject().ActiveSelf()) << "the template icon is hidden";
  float farthest = 0;
  // The distance includes the wheel's height, although the diagram draws only x and z. The
  // front-left wheel counts as about 1.66 long here, while its drawn offset covers about 1.59
  // before scaling.
  for (const auto& wheel : car.Wheels) farthest = std::max(farthest, glm::length(wheel->LocalPositionOnAwake()));
  const float scale = ui.MaxLocalDistanceBetweenWheels / farthest;
  float outermost = 0;
  for (std::size_t i = 0; i < car.Wheels.size(); ++i) {
    Engine::Image& icon = *ui.WheelImages()[i];
    EXPECT_EQ(icon.GetSceneObject().Name, "Wheel_" + std::to_string(i));
    EXPECT_EQ(icon.GetTransform().Parent(), ui.WheelImageRef->GetTransform().Parent());
    EXPECT_TRUE(icon.GetSceneObject().ActiveSelf());
    const glm::vec3 p = car.Wheels[i]->LocalPositionOnAwake();
    const glm::vec2 at = icon.GetComponent<Engine::RectTransform>()->AnchoredPosition;
    EXPECT_NEAR(at.x, p.x * scale, 1e-4f) << i;
    EXPECT_NEAR(at.y, p.z * scale, 1e-4f) << i << ": forward is up";
    outermost = std::max(outermost, glm::length(glm::vec3(p.x, p.y, p.z)) * scale);
  }
  EXPECT_NEAR(outermost, ui.MaxLocalDistanceBetweenWheels, 1e-4f);
  // The sports car's front-left wheel (-0.79, 0.47, 1.38) sits up and to the left.
  const glm::vec2 frontLeft = ui.WheelImages()[0]->GetComponent<Engine::RectTransform>()->AnchoredPosition;
  EXPECT_LT(frontLeft.x, 0.0f);
  EXPECT_GT(frontLeft.y, 0.0f);
}

TEST_F(HudDamageTest, BindingAgainRebuildsTheDiagramAndDestroyingItEndsTheSubscriptions) {
  Torvan::CarController& car = SpawnCar("sports");
  Torvan::Wheel& wheel = *car.Wheels[0];
  // Recorded before the display binds: if something else already listens to this wheel, the check
  // for no subscribers at the end would say nothing about the display.
  const bool othersListen = wheel.OnChangeHealthAction.HasSubscribers();
  CarStateUI& ui = SpawnHud(&car);
  const Engine::Handle<Engine::Image> first = ui.WheelImages()[0];
  EXPECT_TRUE(ui.Initialize(&car));
  // Gives the destruction of the old icons a frame to take effect.
  RunFrames(1);
  EXPECT_FALSE(first) << "the first binding's icons are gone";
  EXPECT_EQ(ui.WheelImages().size(), car.Wheels.size());
  EXPECT_EQ(ui.ActionsCount(), car.Wheels.size() + 1) << "still one handler per part";
  // Counts the objects under the parent rather than the display's own list, so an icon left behind
  // by the first binding would be found.
  std::size_t copies = 0;
  for (Engine::Transform* child : ui.WheelImageRef->GetTransform().Parent()->Children()) {
    copies += child->GetSceneObject().Name.starts_with("Wheel_") ? 1 : 0;
  }
  EXPECT_EQ(copies, car.Wheels.size());

  GetScene().Destroy(ui.GetSceneObject());
  RunFrames(1);
  if (!othersListen) {
    EXPECT_FALSE(wheel.OnChangeHealthAction.HasSubscribers());
  }
  wheel.SetDamage(10);  // nothing listens to a destroyed display
  RunFrames(1);
}

TEST_F(HudDamageTest, AVehicleThatIsNotACarShowsOnlyItsSpeed) {
  AddGroundDetection();
  Engine::SceneObject& object = GetScene().CreateObject("Crate");
  object.GetTransform().SetPosition({0, 50, 0});
  object.AddComponent<Engine::Rigidbody>();
  object.AddComponent<Engine::BoxCollider>();
  auto* vehicle = object.AddComponent<Torvan::VehicleController>();
  CarStateUI& ui = SpawnHud(vehicle);
  EXPECT_TRUE(ui.IsInitialized());
  EXPECT_FALSE(ui.TurboStateGO->ActiveSelf());
  EXPECT_FALSE(ui.BoostStateGO->ActiveSelf());
  EXPECT_FALSE(ui.EngineImage->GetSceneObject().ActiveSelf());
  EXPECT_TRUE(ui.WheelImages().empty());
  // The crate only falls, which must change the speed text, while the gear text has to keep
  // whatever it showed after binding.
  const std::string gear = ui.CurrentGearText->Text;
  RunSeconds(1);  // falling
  EXPECT_NE(ui.CurrentSpeedText->Text, "0");
  EXPECT_EQ(ui.CurrentGearText->Text, gear);
}

TEST_F(HudDamageTest, ADisplayWithoutItsOptionalWidgetsSkipsThemQuietly) {
  Torvan::CarController& car = SpawnCar("sports");
  Engine::SceneObject& hud = GetScene().CreateObject("BareHud");
  auto* bare = hud.AddComponent<CarStateUI>();
  Engine::SceneObject& label = GetScene().CreateObject("Speed", &hud.GetTransform());
  // A second display with just a speed label shows that one widget works while all the others are
  // absent.
  auto* speedOnly = GetScene().CreateObject("SpeedOnly").AddComponent<CarStateUI>();
  speedOnly->CurrentSpeedText = label.AddComponent<Engine::Text>();
  _Log.Clear();
  EXPECT_TRUE(bare->Initialize(&car));
  EXPECT_TRUE(speedOnly->Initialize(&car));
  EXPECT_TRUE(bare->WheelImages().size() == car.Wheels.size()) << "one slot per wheel, left empty";
  // Without icons there is nothing to colour, so no health handler is registered.
  EXPECT_EQ(bare->ActionsCount(), 0u);
  // Launching with the hand brake held and then braking takes the car through changing speed and
  // revs, so the updates run with their widgets missing.
  Driver().Set(1, 0, 0, true);
  RunSeconds(2);
  Driver().Set(0, 1);
  RunSeconds(1);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  EXPECT_NE(speedOnly->CurrentSpeedText->Text, "");

  auto* unbound = GetScene().CreateObject("Unbound").AddComponent<CarStateUI>();
  RunFrames(2);
  EXPECT_FALSE(unbound->IsInitialized()) << "does nothing until bound";
  CarStateUI& full = SpawnHud(nullptr);
  EXPECT_FALSE(full.IsInitialized());
  EXPECT_TRUE(full.WheelImages().empty()) << "no diagram without a vehicle";
  // Only the attempt to bind null reports an error; the display that was never initialized stays
  // silent.
  EXPECT_EQ(_Log.ErrorCountContaining("Error initialize player: Car is null"), 1u);
  RunFrames(2);
}

}  // namespace
