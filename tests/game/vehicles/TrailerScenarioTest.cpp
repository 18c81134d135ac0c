// Driving with a trailer from the templates: picking it up in reverse, towing, braking, a crash.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "TrailerFixture.h"

namespace {

class TrailerScenarioTest : public TorvanTest::TrailerTest {
 protected:
  /// Couples the trailer behind `car` and drives to `kph` on full throttle (automatic gearbox).
  void TowTo(float kph) {
    ASSERT_LT(CoupleAndClose(), 3);
    ASSERT_LT(ThrottleTo(Car(), kph, 25), 25) << "reaches " << kph << " km/h with the trailer";
  }

  /// Holds `kph` on the throttle with `steering` for `seconds`; the largest |articulation| (degrees).
  float Cruise(float kph, float steering, float seconds) {
    float peak = 0;
    RunUntil(seconds, [&] {
      Driver().Set(std::clamp((kph - ForwardKph(Car())) * 0.2f, 0.0f, 1.0f), 0, steering);
      peak = std::max(peak, std::abs(Articulation()));
      return false;
    });
    return peak;
  }

  /// Largest |articulation| (degrees) over `seconds`, holding the controls.
  float PeakArticulation(float seconds) {
    float peak = 0;
    RunUntil(seconds, [&] {
      peak = std::max(peak, std::abs(Articulation()));
      return false;
    });
    return peak;
  }

  Engine::SceneObject& Wall(float z) {
    Engine::SceneObject& wall = GetScene().CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1.5f, z});
    wall.AddComponent<Engine::BoxCollider>()->Size = {20, 3, 1};
    return wall;
  }
};

TEST_F(TrailerScenarioTest, ThePickupReversesToTheTrailerCouplesItAndTheLampsFollow) {
  SpawnPair("pickup", "car", 2.5f);
  Torvan::CarLighting& lighting = CarLightingOf(Car());
  ASSERT_FALSE(Car().CanConnectTrailer()) << "starts out of reach";
  Car().PrevGear();
  RunSeconds(0.5f);
  ASSERT_EQ(Car().CurrentGear(), -1);
  Driver().Set(0.25f, 0);
  ASSERT_LT(RunUntil(8, [&] { return Car().CanConnectTrailer(); }), 8) << "backs into reach";
  Driver().Set(0, 1);
  RunSeconds(1);
  ASSERT_TRUE(Car().CanConnectTrailer());

  // The gap shrinks by step × ConnectSpeed of itself per step until it snaps below 1 cm.
  const float gap = HitchGap();
  const float dt = RuntimeRef().GetTime().FixedDeltaTime;
  const float share = dt * Trailer().ConnectSpeed;
  const float expected = dt * std::ceil(std::log(Torvan::TrailerController::SnapDistance / gap) / std::log(1 - share));
  const float closed = CoupleAndClose(5);
  EXPECT_NEAR(closed, expected, 0.1f) << "gap " << gap;
  EXPECT_LT(HitchGap(), 0.08f) << "the hitch points meet";

  RunSeconds(1);
  const glm::vec3 leg = Trailer().TrailerSupportObject->GetTransform().LocalPosition();
  EXPECT_NEAR(leg.y, Trailer().ConnectedSupportPosition.y, 1e-4f) << "the leg is up";

  // The car stands braked in reverse with its hazard lights on: so does the trailer, head lights off.
  lighting.TurnsEnable(Torvan::TurnsStates::Alarm);
  RunFrames(3);
  for (Torvan::LightObject* lamp : Trailer().GetComponentsInChildren<Torvan::LightObject>()) {
    EXPECT_EQ(lamp->LightIsOn(), lamp->CarLightType != Torvan::CarLightType::Main) << lamp->GetSceneObject().Name;
  }
}

TEST_F(TrailerScenarioTest, TowingAt80IsStableAndAYawKickDiesAway) {
  SpawnPair("hatchback", "box", 0.4f);
  TowTo(80);
  EXPECT_LT(PeakArticulation(1), 1.5f) << "straight on a straight";
  // A short flick of the wheel, then straight ahead again at a steady 80.
  Cruise(80, 0.35f, 0.3f);
  const float early = Cruise(80, 0, 1.5f);
  Cruise(80, 0, 6);
  const float late = Cruise(80, 0, 1.5f);
  EXPECT_GT(early, 0.3f) << "the kick swings the trailer";
  EXPECT_LT(late, early * 0.5f) << "and the swing decays";
  EXPECT_NEAR(ForwardKph(Car()), 80, 5);
}

TEST_F(TrailerScenarioTest, BrakingFrom80StopsStraightWithTheTrailerBraking) {
  SpawnPair("hatchback", "box", 0.4f);
  TowTo(80);
  const glm::vec3 start = Car().GetTransform().Position();
  Driver().Set(0, 1);
  float trailerBrake = 0;
  float peak = 0;
  RunUntil(10, [&] {
    trailerBrake = std::max(trailerBrake, Trailer().Wheels.front()->CurrentBrakeTorque());
    peak = std::max(peak, std::abs(Articulation()));
    return ForwardKph(Car()) < 0.5f;
  });
  const float distance = glm::length(Car().GetTransform().Position() - start);
  // Alone the car needs about 30 m; the braked trailer adds a little.
  EXPECT_GT(distance, 20);
  EXPECT_LT(distance, 55);
  EXPECT_GT(trailerBrake, 0.5f * Trailer().Wheels.front()->MaxBrakeTorque) << "the trailer brakes with the car";
  EXPECT_LT(peak, 5) << "no jackknife on a straight";
}

TEST_F(TrailerScenarioTest, AHardCrashBreaksTheHitchAndTheTrailerParksBraked) {
  const struct {
    const char* Car;
    const char* Trailer;
  } cases[] = {{"hatchback", "car"}, {"hatchback", "box"}};
  for (const auto& c : cases) {
    Fresh();
    SpawnPair(c.Car, c.Trailer, 0.4f);
    Wall(120);
    int events = 0;
    Car().OnConnectTrailer.Add(Car(), [&] { ++events; });
    TowTo(70);
    Driver().Set(1, 0);
    RunUntil(10, [&] { return !Car().ConnectedTrailer(); });
    EXPECT_EQ(Car().ConnectedTrailer(), nullptr) << c.Trailer;
    EXPECT_EQ(Trailer().ConnectedToCar(), nullptr);
    EXPECT_EQ(events, 2) << "coupled, then uncoupled by the break";
    Driver().Set(0, 0);
    RunSeconds(3);
    EXPECT_EQ(Trailer().ConfigurableJoint(), nullptr);
    for (const Engine::Handle<Torvan::Wheel>& wheel : Trailer().Wheels)
      if (wheel && !wheel->IsDead()) {
        EXPECT_NEAR(wheel->CurrentBrakeTorque(), wheel->MaxBrakeTorque, 1) << c.Trailer;
      }
    EXPECT_LT(Trailer().CurrentSpeed(), 1) << "parked";
  }
}

}  // namespace
