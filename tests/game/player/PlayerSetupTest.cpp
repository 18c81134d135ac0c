/*
 * Checks how a player's components get bound to a vehicle: by a direct Initialize call, by a
 * PlayerController that passes the vehicle on to the parts it lists, and through TargetVehicle on
 * the first frame. BindingProbe parts write their label to a static journal as they are bound, so
 * the order of binding can be read back. The fixture clears that journal for a new test. A test
 * with its own templates writes them first, calls Restart, and then builds its scene, because
 * Restart replaces the runtime and the scene with it.
 */
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "player/PlayerController.h"
#include "player/UserInput.h"

namespace {

using TorvanTest::BindingProbe;
using Torvan::VehicleController;
using PlayerSetupTest = TorvanTest::PlayerSceneTest;

TEST_F(PlayerSetupTest, InitializeBindsPresentVehiclesAndFillsCarOnlyForCars) {
  AddGround();
  Torvan::CarController& car = PlaceCar("a", "Car", {0, 0, 0});
  auto* trailer = GetScene().Instantiate(TemplateRoot("cars/trailer"))->GetComponent<VehicleController>();
  Torvan::CarController& dying = PlaceCar("a", "Dying", {6, 0, 0});
  // No frame runs in this test, so the destroyed car still exists and its pointer can be passed on
  // below.
  GetScene().Destroy(dying.GetSceneObject());
  const struct {
    const char* Name;
    VehicleController* Vehicle;
    bool Initialized;
    bool IsCar;
  } cases[] = {
      {"a car", &car, true, true},
      {"a vehicle that is not a car", trailer, true, false},
      {"a car being destroyed", &dying, false, true},
      {"nothing", nullptr, false, false},
  };
  // The result of Initialize and the stored pointers are separate matters: the dying car is
  // refused, yet Vehicle() and Car() still return it. The trailer is the reverse case, bound with
  // success while Car() stays null.
  for (const auto& c : cases) {
    auto* part = GetScene().CreateObject(c.Name).AddComponent<BindingProbe>();
    // Clearing here lets the error count below belong to one case.
    _Log.Clear();
    EXPECT_EQ(part->Initialize(c.Vehicle), c.Initialized) << c.Name;
    EXPECT_EQ(part->IsInitialized(), c.Initialized) << c.Name;
    EXPECT_EQ(part->Vehicle(), c.Vehicle) << c.Name << ": kept even when it is going";
    EXPECT_EQ(part->Car() != nullptr, c.IsCar) << c.Name;
    EXPECT_EQ(_Log.ErrorCountContaining("Error initialize player: Car is null"), c.Initialized ? 0u : 1u) << c.Name;
  }
}

TEST_F(PlayerSetupTest, ThePlayerRootBindsItselfThenItsPartsInListOrder) {
  // The list names Second before First while the children stand the other way round, so the
  // journal shows which order counts. The null entry must do no harm, and "/Player" points back at
  // the root itself.
  WriteContent("player/probes", R"({"type": "Template", "root": {"name": "Player", "components": [
      {"type": "PlayerController", "InitializeObjects": ["/Player/Second", "/Player/First", null, "/Player"]},
      {"type": "TestBindingProbe", "Label": "root"}],
    "children": [
      {"name": "First", "components": [{"type": "TestBindingProbe", "Label": "first"}]},
      {"name": "Second", "components": [{"type": "TestBindingProbe", "Label": "second"}]}]}})");
  WriteContent("player/alone", R"({"type": "Template", "root": {"name": "Alone", "components": [{"type": "PlayerController"}]}})");
  Restart();
  AddGround();
  Torvan::CarController& car = PlaceCar("a", "Car", {0, 0, 0});

  auto* player = GetScene().Instantiate(TemplateRoot("player/probes"))->GetComponent<Torvan::PlayerController>();
  EXPECT_TRUE(player->Initialize(&car));
  // The label "root" is absent: the probe on the root object could be reached just through the
  // "/Player" entry, which is skipped with an error.
  EXPECT_EQ(BindingProbe::Journal(), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(_Log.ErrorCountContaining("lists itself"), 1u) << "the root's own entry is skipped";

  auto* alone = GetScene().Instantiate(TemplateRoot("player/alone"))->GetComponent<Torvan::PlayerController>();
  EXPECT_TRUE(alone->Initialize(&car)) << "an empty part list binds only the root";
  EXPECT_EQ(alone->Car(), &car);
}

TEST_F(PlayerSetupTest, ARootThatCannotBindDestroysItsObjectAndBindsNoPart) {
  WriteContent("player/probes", R"({"type": "Template", "root": {"name": "Player", "components": [
      {"type": "PlayerController", "InitializeObjects": ["/Player/Part"]}],
    "children": [{"name": "Part", "components": [{"type": "TestBindingProbe", "Label": "part"}]}]}})");
  Restart();
  Engine::SceneObject* object = GetScene().Instantiate(TemplateRoot("player/probes"));
  // The handle is tested after the frame in which the object goes; the raw pointer would dangle by
  // then.
  Engine::Handle<Engine::SceneObject> handle(object);
  // A null vehicle makes the root's own binding fail, which must stop it before it reaches the
  // listed part.
  EXPECT_FALSE(object->GetComponent<Torvan::PlayerController>()->Initialize(nullptr));
  EXPECT_TRUE(BindingProbe::Journal().empty());
  RunFrames(1);
  EXPECT_FALSE(handle) << "destroyed at the end of the frame";
}

TEST_F(PlayerSetupTest, TargetVehicleIsBoundOnTheFirstFrameExceptByTheInput) {
  AddGround();
  Torvan::CarController& car = PlaceCar("a", "Car", {0, 0, 0});
  auto* probe = GetScene().CreateObject("Probe").AddComponent<BindingProbe>();
  // Set after the component is added but before the first frame, which is when the binding takes
  // place.
  probe->TargetVehicle = &car;
  auto* input = GetScene().CreateObject("Input").AddComponent<Torvan::UserInput>();
  input->TargetVehicle = &car;
  RunFrames(1);
  EXPECT_TRUE(probe->IsInitialized());
  EXPECT_EQ(probe->Car(), &car);
  // The input was given the same TargetVehicle as the probe but must wait for an explicit
  // Initialize, so the car is left without a driver.
  EXPECT_FALSE(input->IsInitialized());
  EXPECT_EQ(car.CarControl(), nullptr);
}

}  // namespace
