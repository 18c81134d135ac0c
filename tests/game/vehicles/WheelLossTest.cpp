// A car that loses a wheel: the wheel falls off as its own body and the car sits down on that corner.

#include <cmath>

#include <gtest/gtest.h>

#include "CarControllerFixture.h"
#include "Engine/Physics/Rigidbody.h"
#include "vehicles/Wheel.h"

namespace {

class WheelLossTest : public TorvanTest::CarTest {
 protected:
  // Height above the strip of the body's point over a wheel's fitted place.
  static float CornerHeight(const Torvan::CarController& car, const glm::vec3& local) {
    return car.GetTransform().TransformPoint(local).y;
  }
};

TEST_F(WheelLossTest, AKilledWheelFallsOffAndTheCarDragsOnThatCorner) {
  for (const char* name : {"hatchback", "sports", "pickup"}) {
    SCOPED_TRACE(name);
    Fresh();
    Torvan::CarController& car = SpawnCar(name);
    Torvan::Wheel& lost = *car.Wheels[0];  // front left
    Torvan::Wheel& kept = *car.Wheels[1];  // front right
    const glm::vec3 lostAt = lost.GetTransform().LocalPosition();
    const glm::vec3 keptAt = kept.GetTransform().LocalPosition();
    Engine::Transform* view = lost.WheelView.Get();
    ASSERT_NE(view, nullptr);
    const float levelDifference = CornerHeight(car, keptAt) - CornerHeight(car, lostAt);

    lost.Kill();
    Driver().Set(0.4f, 0);
    RunSeconds(3);

    EXPECT_EQ(view->Parent(), nullptr) << "the wheel left the car";
    auto* wheelBody = view->GetSceneObject().GetComponent<Engine::Rigidbody>();
    ASSERT_NE(wheelBody, nullptr);
    EXPECT_FALSE(wheelBody->IsKinematic);
    EXPECT_LT(view->Position().y, 1.0f) << "the loose wheel lies on the ground";
    const float dropped = CornerHeight(car, keptAt) - CornerHeight(car, lostAt) - levelDifference;
    EXPECT_GT(dropped, 0.05f) << "the wheelless corner sits lower than its partner";
    EXPECT_TRUE(std::isfinite(car.RB()->Velocity().x));
  }
}

}  // namespace
