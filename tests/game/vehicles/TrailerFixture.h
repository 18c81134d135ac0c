#pragma once
// A car from the templates with a trailer from the templates parked behind it on the test strip.

#include <string>

#include <glm/glm.hpp>

#include "CarControllerFixture.h"
#include "Engine/Physics/Joint.h"
#include "vehicles/CarLighting.h"
#include "vehicles/LightObject.h"
#include "vehicles/TrailerController.h"

namespace TorvanTest {

class TrailerTest : public CarTest {
 protected:
  /// The car of templates/cars/<car> at the origin facing +z, and templates/trailers/<trailer> lined
  /// up behind it with `gap` m between the two hitch points; both settled for a second.
  Torvan::TrailerController& SpawnPair(const std::string& car, const std::string& trailer, float gap) {
    Torvan::CarController& spawned = SpawnCar(car);
    _Car = &spawned;
    const glm::vec3 carHitch = spawned.TrailerConnectorPosition->Position();
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/trailers/" + trailer);
    EXPECT_NE(tpl, nullptr) << trailer;
    Engine::SceneObject* clone = GetScene().Instantiate(*tpl->Root(), {0, 0.1f, 0}, {1, 0, 0, 0});
    auto* towed = clone->GetComponent<Torvan::TrailerController>();
    const float hitchZ = towed->TrailerConnectorPosition->LocalPosition().z;
    towed->GetTransform().SetPosition({0, 0.1f, carHitch.z - gap - hitchZ});
    _Trailer = towed;
    RunSeconds(1);
    return *towed;
  }

  Torvan::CarController& Car() { return *_Car; }
  Torvan::TrailerController& Trailer() { return *_Trailer; }

  /// m, world distance between the two hitch points.
  float HitchGap() {
    return glm::length(_Car->TrailerConnectorPosition->Position() - _Trailer->TrailerConnectorPosition->Position());
  }

  /// Degrees, the trailer's heading relative to the car's about the world up axis.
  float Articulation() {
    return Torvan::VehicleController::HorizontalAngle(_Car->GetTransform().Forward(), _Trailer->GetTransform().Forward());
  }

  /// Couples (the trailer must be in reach) and runs until the hitch has closed, at most `limit` s.
  float CoupleAndClose(float limit = 3) {
    _Car->TryConnectDisconnectTrailer();
    return RunUntil(limit, [&] { return !_Trailer->PullingIn(); });
  }

  /// The car's lighting with a head lamp of its own (without glass), added when the template has
  /// none; its first frame has run.
  Torvan::CarLighting& CarLightingOf(Torvan::CarController& car) {
    auto* lighting = car.GetComponent<Torvan::CarLighting>();
    if (lighting) return *lighting;
    Engine::SceneObject& lamp = GetScene().CreateObject("HeadLamp", &car.GetTransform());
    lamp.AddComponent<Torvan::LightObject>()->CarLightType = Torvan::CarLightType::Main;
    lighting = car.GetSceneObject().AddComponent<Torvan::CarLighting>();
    RunFrames(1);
    return *lighting;
  }

 private:
  Torvan::CarController* _Car = nullptr;
  Torvan::TrailerController* _Trailer = nullptr;
};

}  // namespace TorvanTest
