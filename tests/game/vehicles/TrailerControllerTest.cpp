// Coupling a trailer from the templates: reach, the command, wheels, lamps and a lost car.

#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "TrailerFixture.h"
#include "vehicles/LightObject.h"

using Torvan::CarLightType;
using Torvan::TrailerController;

namespace {

// Couples and uncouples a template car and trailer and checks what changes on both sides: reach,
// the joint, wheel torques, the support leg and the lamps. Most tests start with SpawnPair, which
// sets the car and trailer that Car() and Trailer() dereference, so the helpers here are valid
// only after it. Tests that need a closed hitch go on through CoupleAndClose, while the command's
// own test reads the state straight after issuing it.
class TrailerControllerTest : public TorvanTest::TrailerTest {
 protected:
  Engine::Collider& Coupling() {
    for (Engine::Collider* collider : Trailer().GetComponentsInChildren<Engine::Collider>())
      if (collider->GetSceneObject().Name == "Coupling") return *collider;
    ADD_FAILURE() << "no coupling";
    // The failure above does not end the test, and a reference must be returned, so the first
    // collider found stands in.
    return *Trailer().GetComponentInChildren<Engine::Collider>();
  }
  /// Lamps of `type` on the trailer that are lit, and all of them.
  std::pair<int, int> TrailerLamps(CarLightType type) {
    int lit = 0;
    int all = 0;
    for (Torvan::LightObject* lamp : Trailer().GetComponentsInChildren<Torvan::LightObject>()) {
      if (lamp->CarLightType != type) continue;
      ++all;
      lit += lamp->LightIsOn() ? 1 : 0;
    }
    return {lit, all};
  }
  // Call after SpawnPair, because the listener is added to the spawned car. Coupling and
  // uncoupling each raise the event once.
  int CountEvents() {
    _Events = 0;
    Car().OnConnectTrailer.Add(Car(), [this] { ++_Events; });
    return 0;
  }
  int _Events = 0;
};

TEST_F(TrailerControllerTest, ThePullInShrinksTheLimitByTheStepShareAndSnapsShut) {
  const struct {
    float Limit, Dt, Speed, Expected;
  } cases[] = {
      {3, 0.02f, 2, 2.88f},      // 4 % of the gap per step
      {0.0099f, 0.02f, 2, 0},    // below 0.01 it snaps to 0
      {0.01f, 0.02f, 2, 0.0096f},
      {1, 0.02f, 0, 1},          // no speed, no pull
      {1, 1, 2, 0},              // a share above 1 takes all of it
  };
  // 3 m at 0.02 s and speed 2 loses 0.02 × 2 = 4 %, giving 2.88. The snap looks at the incoming
  // limit, not the result: 0.01 still shrinks normally to 0.0096, while 0.0099 goes to 0. In the
  // last case the share is 2, which must end at 0 and not at -1.
  for (const auto& c : cases) {
    EXPECT_NEAR(TrailerController::NextLinearLimit(c.Limit, c.Dt, c.Speed), c.Expected, 1e-5f) << c.Limit;
  }
}

TEST_F(TrailerControllerTest, TheCommandCouplesWhatIsInReachAndUncouplesItAgain) {
  SpawnPair("pickup", "car", 0.5f);
  CountEvents();
  ASSERT_TRUE(Car().CanConnectTrailer());
  ASSERT_EQ(Car().NearestTrailer(), &Trailer());

  Car().TryConnectDisconnectTrailer();
  EXPECT_EQ(Car().ConnectedTrailer(), &Trailer());
  EXPECT_EQ(Trailer().ConnectedToCar(), &Car());
  ASSERT_NE(Trailer().ConfigurableJoint(), nullptr);
  // Read before any step runs, so the limit has not begun to shrink.
  EXPECT_NEAR(Trailer().ConfigurableJoint()->LinearLimit.Limit, HitchGap(), 1e-3f) << "starts at the gap";
  EXPECT_EQ(_Events, 1);

  // Leaving the volume while coupled keeps the trailer in reach.
  Car().OnTriggerExit(Coupling());
  EXPECT_TRUE(Car().CanConnectTrailer());
  EXPECT_EQ(Car().NearestTrailer(), &Trailer());

  Car().TryConnectDisconnectTrailer();
  EXPECT_EQ(Car().ConnectedTrailer(), nullptr);
  EXPECT_EQ(Trailer().ConnectedToCar(), nullptr);
  // Only the target changes at once; the leg itself may still be on its way.
  EXPECT_EQ(Trailer().SupportTargetPos(), Trailer().DisconnectedSupportPosition);
  EXPECT_EQ(_Events, 2);
  // The references clear within the command, but the joint is expected gone only after a frame.
  RunFrames(1);
  EXPECT_EQ(Trailer().ConfigurableJoint(), nullptr);

  // Uncoupled, leaving takes it out of reach; then the command does nothing at all.
  Car().OnTriggerExit(Coupling());
  EXPECT_FALSE(Car().CanConnectTrailer());
  EXPECT_EQ(Car().NearestTrailer(), nullptr);
  Car().TryConnectDisconnectTrailer();
  EXPECT_EQ(_Events, 2);
  EXPECT_EQ(Car().ConnectedTrailer(), nullptr);
}

TEST_F(TrailerControllerTest, ACouplingOnABodyWithoutATrailerIsInReachButCouplesNothing) {
  SpawnPair("pickup", "car", 30);  // the real trailer far out of reach
  CountEvents();
  Engine::SceneObject& post = GetScene().CreateObject("Post");
  // The car faces +z, so this is 0.4 m behind its hitch.
  post.GetTransform().SetPosition(Car().TrailerConnectorPosition->Position() - glm::vec3(0, 0, 0.4f));
  post.SetLayer(12);
  post.AddComponent<Engine::BoxCollider>()->Size = {0.2f, 0.2f, 0.2f};
  post.AddComponent<Engine::Rigidbody>()->IsKinematic = true;
  RunFrames(2);
  EXPECT_TRUE(Car().CanConnectTrailer());
  // Being in reach does not imply a trailer, so the command has to cope with a null one.
  EXPECT_EQ(Car().NearestTrailer(), nullptr);
  Car().TryConnectDisconnectTrailer();
  EXPECT_EQ(Car().ConnectedTrailer(), nullptr);
  EXPECT_EQ(_Events, 0);
}

TEST_F(TrailerControllerTest, TheWheelsParkOnFullBrakeAndFollowTheCarWhenCoupled) {
  SpawnPair("pickup", "box", 0.4f);  // a manual gearbox: the test picks the gear
  const Torvan::Wheel& wheel = *Trailer().Wheels.front();
  EXPECT_NEAR(wheel.CurrentBrakeTorque(), wheel.MaxBrakeTorque, 1) << "parked";
  EXPECT_EQ(wheel.WheelCollider()->MotorTorque(), 0);

  CoupleAndClose();
  const struct {
    float Pedal;
    bool InGear;
  } cases[] = {{0.5f, false}, {0, true}, {1, true}};
  for (const auto& c : cases) {
    Driver().Set(0, c.Pedal, 0, false);
    // Shifts only when the gear state differs from the case: the third case is already in gear and
    // changes just the pedal.
    if (c.InGear != (Car().CurrentGear() != 0)) c.InGear ? Car().NextGear() : Car().PrevGear();
    RunSeconds(0.5f);
    ASSERT_EQ(Car().CurrentGear() != 0, c.InGear);
    // Compared with the brake the car really applies, not with the pedal position.
    EXPECT_NEAR(wheel.CurrentBrakeTorque(), Car().CurrentBrake() * wheel.MaxBrakeTorque, 5) << c.Pedal;
    // In gear the free-roll torque stays on even with the brake pedal fully down.
    EXPECT_EQ(wheel.WheelCollider()->MotorTorque(), c.InGear ? TrailerController::FreeRollTorque : 0.0f) << c.InGear;
  }
}

TEST_F(TrailerControllerTest, TheTrailersLampsFollowTheCarsCommandsUntilUncoupled) {
  SpawnPair("pickup", "car", 0.4f);  // manual: the brake pedal at rest brakes, it does not reverse
  Torvan::CarLighting& lighting = CarLightingOf(Car());
  CoupleAndClose();
  ASSERT_EQ(lighting.AdditionalLighting(), Trailer().CarLighting.Get());

  lighting.SetActiveMainLights(true);
  lighting.TurnsEnable(Torvan::TurnsStates::Left);
  Driver().Set(0, 1);
  RunFrames(3);
  for (const CarLightType type : {CarLightType::Main, CarLightType::TurnLeft, CarLightType::Brake}) {
    const auto [lit, all] = TrailerLamps(type);
    // Without this, a trailer with no such lamps would pass as 0 == 0.
    EXPECT_GT(all, 0);
    EXPECT_EQ(lit, all) << static_cast<int>(type);
  }
  EXPECT_EQ(TrailerLamps(CarLightType::TurnRight).first, 0);

  Car().TryConnectDisconnectTrailer();
  EXPECT_EQ(lighting.AdditionalLighting(), nullptr);
  RunFrames(3);
  // The brake is still held and the car's lights were never switched off, so only the uncoupling
  // can darken these.
  for (const CarLightType type : {CarLightType::Main, CarLightType::TurnLeft, CarLightType::Brake, CarLightType::Reverse})
    EXPECT_EQ(TrailerLamps(type).first, 0) << "all dark after uncoupling: " << static_cast<int>(type);
}

TEST_F(TrailerControllerTest, ATrailerWhoseCarIsDestroyedParks) {
  SpawnPair("hatchback", "car", 0.4f);
  Torvan::CarLighting& lighting = CarLightingOf(Car());
  // Switched on before coupling, so the trailer must pick up a state that already exists, not just
  // later commands.
  lighting.SwitchMainLights();
  CoupleAndClose();
  RunFrames(2);
  ASSERT_GT(TrailerLamps(CarLightType::Main).first, 0) << "coupled under lit head lights, the markers light up";
  // From here on Car() and `lighting` refer to a destroyed object; use only the trailer.
  GetScene().Destroy(Car().GetSceneObject());
  RunSeconds(1);
  EXPECT_EQ(Trailer().ConnectedToCar(), nullptr);
  EXPECT_EQ(Trailer().ConfigurableJoint(), nullptr);
  EXPECT_EQ(TrailerLamps(CarLightType::Main).first, 0);
  EXPECT_EQ(Trailer().TrailerSupportObject->GetTransform().LocalPosition(), Trailer().DisconnectedSupportPosition);
  const Torvan::Wheel& wheel = *Trailer().Wheels.front();
  EXPECT_NEAR(wheel.CurrentBrakeTorque(), wheel.MaxBrakeTorque, 1);
}

TEST_F(TrailerControllerTest, ATrailerWithoutALegSaysSo) {
  _Log.Clear();
  Engine::SceneObject& root = GetScene().CreateObject("Legless");
  // Kept inactive while it is put together, so the trailer starts up with its COM already set and
  // the missing leg is the error left to report.
  root.SetActive(false);
  root.AddComponent<Engine::Rigidbody>();
  auto* trailer = root.AddComponent<TrailerController>();
  Engine::SceneObject& com = GetScene().CreateObject("COM", &root.GetTransform());
  trailer->COM = &com.GetTransform();
  root.SetActive(true);
  EXPECT_EQ(_Log.ErrorCountContaining("[Legless] trailer without TrailerSupportObject"), 1u);
}

}  // namespace
