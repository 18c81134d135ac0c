#pragma once
// Cars from the repository's templates on a long flat test strip, driven by a scripted driver.

#include <string>

#include "Engine/Physics/Collider.h"
#include "Engine/Scene/SceneObject.h"
#include "VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/ICarControl.h"

namespace TorvanTest {

/// A driver whose six values the test sets directly.
class ScriptedDriver : public Engine::Component, public Torvan::ICarControl {
 public:
  float Throttle = 0;
  float Brake = 0;
  float Steering = 0;
  float PitchInput = 0;
  bool Hand = false;
  bool BoostHeld = false;

  float Acceleration() const override { return Throttle; }
  float BrakeReverse() const override { return Brake; }
  float Horizontal() const override { return Steering; }
  float Pitch() const override { return PitchInput; }
  bool HandBrake() const override { return Hand; }
  bool Boost() const override { return BoostHeld; }

  void Set(float throttle, float brake, float steering = 0, bool hand = false) {
    Throttle = throttle;
    Brake = brake;
    Steering = steering;
    Hand = hand;
  }
};

class CarTest : public VehicleTest {
 protected:
  /// A 3 km by 100 m strip along +z, its top at height 0, starting 100 m behind the origin, on the
  /// scene's default ground. Laid in 100 m tiles: ray casts against one huge box lose precision.
  void AddTestStrip() {
    for (int tile = 0; tile < 30; ++tile) {
      Engine::SceneObject& strip = GetScene().CreateObject("Strip");
      strip.GetTransform().SetPosition({0, -0.5f, -50.0f + 100.0f * static_cast<float>(tile)});
      strip.AddComponent<Engine::BoxCollider>()->Size = {100, 1, 100};
    }
  }

  /// Ground detection, the strip, and a clone of templates/cars/<name> with a scripted driver,
  /// settled on its wheels for a second.
  Torvan::CarController& SpawnCar(const std::string& name, const glm::vec3& position = {0, 0.2f, 0}) {
    AddGroundDetection();
    AddTestStrip();
    return AddCar(name, position);
  }

  /// A clone of templates/cars/<name> with a scripted driver in the scene as it is, settled for
  /// `settle` seconds.
  Torvan::CarController& AddCar(const std::string& name, const glm::vec3& position,
                                const glm::quat& rotation = {1, 0, 0, 0}, float settle = 1) {
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/cars/" + name);
    EXPECT_NE(tpl, nullptr) << name;
    Engine::SceneObject* clone = GetScene().Instantiate(*tpl->Root(), position, rotation);
    auto* car = clone->GetComponent<Torvan::CarController>();
    _Driver = clone->AddComponent<ScriptedDriver>();
    car->SetCarControl(_Driver);
    RunSeconds(settle);
    return *car;
  }

  ScriptedDriver& Driver() { return *_Driver; }

  /// A fresh runtime on the repository's content, for one more case in the same test.
  void Fresh() {
    _Driver = nullptr;
    RestartOnRepositoryContent();
  }

  /// Full throttle until the car reaches `kph`; seconds taken (`limit` when never reached).
  float ThrottleTo(const Torvan::CarController& car, float kph, float limit) {
    Driver().Set(1, 0);
    return RunUntil(limit, [&] { return ForwardKph(car) >= kph; });
  }

  /// Forward speed of the car in km/h (negative when rolling backwards).
  static float ForwardKph(const Torvan::CarController& car) {
    return glm::dot(car.RB()->Velocity(), car.GetTransform().Forward()) * 3.6f;
  }

  /// Runs until `done` or `limit` seconds; returns the seconds run.
  template <class Done>
  float RunUntil(float limit, Done done) {
    const float dt = RuntimeRef().GetTime().FixedDeltaTime;
    float elapsed = 0;
    while (elapsed < limit && !done()) {
      RunFrames(1);
      elapsed += dt;
    }
    return elapsed;
  }

 private:
  Engine::Handle<ScriptedDriver> _Driver;
};

}  // namespace TorvanTest
