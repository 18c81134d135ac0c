// A car's lighting following its brake and gear, and moving over to another car.

#include <gtest/gtest.h>

#include "CarControllerFixture.h"
#include "Engine/Render/Light.h"
#include "vehicles/CarLighting.h"
#include "vehicles/LightObject.h"

using Torvan::CarLightType;

namespace {

// Builds lamps on a driven car and checks that they follow its brake and gear. The lighting joins
// the car after the lamps, and later SetCar hands it to a second car, whose gears must then take
// over from the first one's.
class CarLightingFollowTest : public TorvanTest::CarTest {
 protected:
  // A lamp without glass on the car: only its state and light source change.
  static Torvan::LightObject& AddLamp(Engine::Scene& scene, Torvan::CarController& car, CarLightType type) {
    Engine::SceneObject& object = scene.CreateObject("Lamp", &car.GetTransform());
    // Kept inactive while its type and light source are filled in, so the lamp first becomes
    // active with both already set.
    object.SetActive(false);
    Engine::SceneObject& source = scene.CreateObject("Source", &object.GetTransform());
    auto* lamp = object.AddComponent<Torvan::LightObject>();
    lamp->CarLightType = type;
    lamp->LightGO = source.AddComponent<Engine::Light>();
    object.SetActive(true);
    return *lamp;
  }

};

TEST_F(CarLightingFollowTest, BrakeAndReversingLampsFollowTheCarAndMoveWithIt) {
  Torvan::CarController& car = SpawnCar("hatchback");
  Torvan::LightObject& brake = AddLamp(GetScene(), car, CarLightType::Brake);
  Torvan::LightObject& reverse = AddLamp(GetScene(), car, CarLightType::Reverse);
  auto* lighting = car.GetSceneObject().AddComponent<Torvan::CarLighting>();
  RunFrames(1);
  ASSERT_EQ(lighting->Car(), &car);

  ThrottleTo(car, 20, 5);
  EXPECT_FALSE(brake.LightIsOn());
  Driver().Set(0, 1);
  RunFrames(3);
  EXPECT_TRUE(brake.LightIsOn());
  EXPECT_TRUE(lighting->InBrake());
  Driver().Set(0, 0);
  RunFrames(3);
  EXPECT_FALSE(brake.LightIsOn());

  RunUntil(10, [&] {
    // A shift in progress swallows further calls, so the request is repeated on each free step
    // until reverse is in.
    if (!car.InChangeGear() && car.CurrentGear() >= 0) car.PrevGear();
    return car.CurrentGear() < 0;
  });
  ASSERT_LT(car.CurrentGear(), 0);
  EXPECT_TRUE(reverse.LightIsOn());
  EXPECT_TRUE(reverse.LightGO->GetSceneObject().ActiveSelf());

  // AddCar also replaces the scripted driver, so Driver() means the second car's from here on.
  Torvan::CarController& other = AddCar("hatchback", {5, 0.2f, 0});
  lighting->SetCar(&other);
  EXPECT_FALSE(reverse.LightIsOn()) << "moving to another car leaves reverse behind";
  // The first car shifts out of reverse while the lamps are already dark; they must stay so.
  car.NextGear();
  RunSeconds(1);
  EXPECT_FALSE(reverse.LightIsOn()) << "the old car's gears no longer reach the lamps";
  RunUntil(10, [&] {
    if (!other.InChangeGear() && other.CurrentGear() >= 0) other.PrevGear();
    return other.CurrentGear() < 0;
  });
  EXPECT_TRUE(reverse.LightIsOn()) << "the new car's reverse gear lights them";
}

}  // namespace
