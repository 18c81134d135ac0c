// The real cars driven into a wall: where the shell dents, which parts give, and that a car
// still drives after a light knock.

#include <algorithm>
#include <array>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "Engine/Core/MathUtil.h"
#include "Engine/Render/MeshFilter.h"
#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "game/vehicles/CarControllerFixture.h"

namespace {

constexpr float WallZ = 12;  // m, the wall's near face

struct Dents {
  float FrontZ = 0;   ///< m, mean z movement of the shell's front tenth (negative: towards the rear)
  float RearMax = 0;  ///< m, largest movement in the rear third
  float RoofMax = 0;  ///< m, largest movement of the roof
  bool Finite = true;
};

class CarCrashTest : public TorvanTest::CarTest {
 protected:
  /// A fresh run: the car `car` settled on the strip, set moving at `kph` with its nose 2 m
  /// short of a wall, run for `seconds`.
  Torvan::CarController& Crash(const std::string& car, float kph, float seconds = 1.2f) {
    Fresh();
    Engine::SceneObject& wall = GetScene().CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 2, WallZ + 0.5f});
    wall.AddComponent<Engine::BoxCollider>()->Size = {40, 4, 1};
    Torvan::CarController& controller = SpawnCar(car, {0, 0.2f, 0});
    _Shell = controller.GetTransform().Find("Body")->GetSceneObject().GetComponent<Engine::MeshFilter>();
    _Original = _Shell->SharedMesh->Vertices;
    const float nose = _Shell->SharedMesh->GetBounds().Max().z;
    controller.RB()->SetPosition({0, controller.RB()->Position().y, WallZ - 2 - nose});
    controller.RB()->SetVelocity({0, 0, kph / 3.6f});
    RunSeconds(seconds);
    return controller;
  }

  Dents Measure() const {
    Dents dents;
    const std::vector<glm::vec3>& now = _Shell->CurrentMesh()->Vertices;
    const Engine::Bounds& was = _Shell->SharedMesh->GetBounds();
    const float front = was.Max().z - was.Size().z * 0.1f;
    const float rear = was.Min().z + was.Size().z / 3;
    const float roof = was.Max().y - 0.05f;
    int count = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
      const glm::vec3 moved = now[i] - _Original[i];
      dents.Finite = dents.Finite && Engine::IsFinite(now[i]);
      if (_Original[i].z > front) {
        dents.FrontZ += moved.z;
        ++count;
      }
      if (_Original[i].z < rear) dents.RearMax = std::max(dents.RearMax, glm::length(moved));
      if (_Original[i].y > roof) dents.RoofMax = std::max(dents.RoofMax, glm::length(moved));
    }
    dents.FrontZ /= static_cast<float>(std::max(count, 1));
    return dents;
  }

  template <class T>
  T* Part(const Torvan::CarController& car, const char* name) const {
    Engine::Transform* part = car.GetTransform().Find(name);
    EXPECT_NE(part, nullptr) << name << " is still on the car";
    return part ? part->GetSceneObject().GetComponent<T>() : nullptr;
  }

  Engine::Handle<Engine::MeshFilter> _Shell;
  std::vector<glm::vec3> _Original;
};

const std::array<const char*, 3> Cars{"hatchback", "sports", "pickup"};

TEST_F(CarCrashTest, TheFrontCrumplesMoreWithSpeedWhileTheRearAndRoofHold) {
  for (const char* car : Cars) {
    float previous = 0;
    for (const float kph : {30.0f, 60.0f, 90.0f}) {
      SCOPED_TRACE(testing::Message() << car << " at " << kph << " km/h");
      Crash(car, kph);
      const Dents dents = Measure();
      EXPECT_TRUE(dents.Finite);
      EXPECT_LT(dents.FrontZ, -0.002f) << "the front moves towards the rear";
      EXPECT_LT(dents.FrontZ, previous) << "a faster hit dents deeper";
      EXPECT_LT(dents.RearMax, 0.02f);
      EXPECT_LT(dents.RoofMax, 0.03f);
      previous = dents.FrontZ;
    }
  }
}

TEST_F(CarCrashTest, AtThirtyTheBonnetStaysAtSixtyItHangs) {
  for (const char* car : Cars) {
    SCOPED_TRACE(car);
    const Torvan::CarController& slow = Crash(car, 30);
    EXPECT_FALSE(Part<Torvan::DetachableObject>(slow, "Bonnet")->IsLoose()) << "a knock leaves the bonnet on";
    const Torvan::CarController& medium = Crash(car, 60);
    const auto* bonnet = Part<Torvan::DetachableObject>(medium, "Bonnet");
    EXPECT_TRUE(bonnet->IsLoose());
    EXPECT_FALSE(bonnet->IsDetached());
  }
}

TEST_F(CarCrashTest, AtSixtyTheWindscreenHoldsAtNinetyItBreaks) {
  for (const char* car : Cars) {
    SCOPED_TRACE(car);
    const Torvan::CarController& medium = Crash(car, 60);
    EXPECT_FALSE(Part<Torvan::GlassDO>(medium, "Windscreen")->IsDead());
    const Torvan::CarController& fast = Crash(car, 90);
    const auto* windscreen = Part<Torvan::GlassDO>(fast, "Windscreen");
    EXPECT_TRUE(windscreen->IsDead());
    ASSERT_NE(windscreen->Renderer(), nullptr);
    EXPECT_EQ(windscreen->Renderer()->DrawnMaterial(0), windscreen->BrokenGlassMaterial.Get()) << "shows the cracked glass";
  }
}

TEST_F(CarCrashTest, AfterAThirtyKnockTheCarReversesAwayOnItsWheels) {
  for (const char* car : Cars) {
    SCOPED_TRACE(car);
    Torvan::CarController& controller = Crash(car, 30);
    if (controller.Gearbox.AutomaticGearBox) {
      Driver().Set(0, 1);  // the brake pedal selects reverse and drives it
    } else {
      controller.PrevGear();  // from neutral into reverse, then the throttle
      Driver().Set(1, 0);
    }
    const float taken = RunUntil(6, [&] { return ForwardKph(controller) < -3; });
    EXPECT_LT(taken, 6) << "reaches 3 km/h backwards";
  }
}

}  // namespace

