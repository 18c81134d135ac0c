/*
 * Tests a component that lets a rider leave a moving carrier: when enabled, it gives the rider the
 * carrier's velocity and lets it pass through the carrier until it is clear. The fixture sets the
 * car moving with the rider still switched off. A test then sets the carrier, or leaves it out,
 * before it activates the rider, as that is when the component acts. Without gravity nothing but a
 * contact could change the rider's x and y offsets.
 */
#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "level/ReleaseFromBodyOnEnable.h"

namespace {

using Engine::SceneObject;

/// A 4 m box driving along +z at 10 m/s in weightlessness, with a panel of its own jointed on at
/// its front and a rider sitting inside its shape, switched off until released.
class ReleaseFromBodyOnEnableTest : public TorvanTest::SceneTest {
 protected:
  ReleaseFromBodyOnEnableTest() : _Car(GetScene().CreateObject("Car")), _Rider(GetScene().CreateObject("Rider")) {
    _Car.AddComponent<Engine::BoxCollider>()->Size = {2, 1.5f, 4};
    _CarBody = _Car.AddComponent<Engine::Rigidbody>();
    _CarBody->Mass = 1000;
    _CarBody->UseGravity = false;
    Engine::SceneObject& panel = GetScene().CreateObject("Panel", &_Car.GetTransform());
    // The panel covers z 1.65 to 1.95, inside the car's front at 2 and in the rider's path, so the
    // rider has to pass a second body that is only jointed to the carrier.
    panel.GetTransform().SetLocalPosition({0, 0, 1.8f});
    panel.AddComponent<Engine::BoxCollider>()->Size = {2, 1.5f, 0.3f};
    panel.AddComponent<Engine::Rigidbody>()->UseGravity = false;
    panel.AddComponent<Engine::ConfigurableJoint>()->ConnectedBody = _CarBody;
    _Rider.SetActive(false);
    // Off centre in x and y on purpose; the first test looks for the same offsets after the
    // flight.
    _Rider.GetTransform().SetPosition({0.3f, 0.2f, -0.5f});
    _Rider.AddComponent<Engine::BoxCollider>()->Size = {0.4f, 0.6f, 0.3f};
    _Rider.AddComponent<Engine::Rigidbody>()->UseGravity = false;
    _Release = _Rider.AddComponent<Torvan::ReleaseFromBodyOnEnable>();
    RunFrames(1);
    _CarBody->SetVelocity({0, 0, 10});
    RunFrames(1);
  }

  SceneObject& _Car;
  SceneObject& _Rider;
  Engine::Rigidbody* _CarBody = nullptr;
  Torvan::ReleaseFromBodyOnEnable* _Release = nullptr;
};

TEST_F(ReleaseFromBodyOnEnableTest, ARiderInsideTheCarTakesItsVelocityAndFliesOnThroughItsFrontWhenItStops) {
  _Release->Carrier = _CarBody;
  _Rider.SetActive(true);
  RunFrames(1);
  EXPECT_NEAR(_Rider.GetComponent<Engine::Rigidbody>()->Velocity().z, 10.0f, 0.05f);
  _CarBody->SetVelocity({0, 0, 0});
  // The rider flies on at 10 m/s for 0.5 s, about 5 m. It starts some 0.7 m behind the car's
  // centre and so ends about 4.3 m ahead, well beyond the bound of 3.
  RunSeconds(0.5f);
  const glm::vec3 rider = _Rider.GetTransform().Position();
  const glm::vec3 car = _Car.GetTransform().Position();
  EXPECT_GT(rider.z - car.z, 3.0f) << "it went on through the front and its panel";
  EXPECT_NEAR(rider.x - car.x, 0.3f, 0.05f) << "not pushed out sideways";
  EXPECT_NEAR(rider.y - car.y, 0.2f, 0.05f) << "nor up";
  EXPECT_EQ(_Release->PassingCount(), 0u);
  RunFrames(1);  // the pass-through joint goes at the end of the frame it ended in
  EXPECT_EQ(_Rider.GetComponent<Engine::ConfigurableJoint>(), nullptr) << "clear of the car, it collides again";
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(ReleaseFromBodyOnEnableTest, WithoutACarrierItSaysSoAndTheRiderIsLeftAlone) {
  _Rider.SetActive(true);
  RunFrames(1);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(_Log.Errors().front(), "[Rider.ReleaseFromBodyOnEnable] Without Carrier");
  EXPECT_EQ(_Release->PassingCount(), 0u);
  EXPECT_EQ(_Rider.GetComponent<Engine::ConfigurableJoint>(), nullptr);
}

}  // namespace
