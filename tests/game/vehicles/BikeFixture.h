#pragma once
// The sports bike from the repository's content on the flat test strip, ridden by a scripted rider.

#include <string>

#include "CarControllerFixture.h"
#include "Engine/Physics/Rigidbody.h"
#include "vehicles/BikeController.h"

namespace TorvanTest {

class BikeTest : public CarTest {
 protected:
  /// Ground detection, the strip, and templates/bikes/<name> with a scripted rider, settled for a second.
  Torvan::BikeController& SpawnBike(const std::string& name = "sports", const glm::vec3& position = {0, 0.1f, 0}) {
    AddGroundDetection();
    AddTestStrip();
    return AddBike(name, position);
  }

  /// Ground detection and a 600 m square of 100 m tiles (top at 0) centred on the origin, for
  /// circles and weaving; the bike on its middle.
  Torvan::BikeController& SpawnBikeOnPad(const std::string& name = "sports") {
    AddGroundDetection();
    for (int x = -3; x < 3; ++x) {
      for (int z = -3; z < 3; ++z) {
        Engine::SceneObject& tile = GetScene().CreateObject("Pad");
        tile.GetTransform().SetPosition({50.0f + 100.0f * static_cast<float>(x), -0.5f, 50.0f + 100.0f * static_cast<float>(z)});
        tile.AddComponent<Engine::BoxCollider>()->Size = {100, 1, 100};
      }
    }
    return AddBike(name, {0, 0.1f, 0});
  }

  Torvan::BikeController& AddBike(const std::string& name, const glm::vec3& position, const glm::quat& rotation = {1, 0, 0, 0}) {
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/bikes/" + name);
    EXPECT_NE(tpl, nullptr) << name;
    Engine::SceneObject* clone = GetScene().Instantiate(*tpl->Root(), position, rotation);
    auto* bike = clone->GetComponent<Torvan::BikeController>();
    _Rider = clone->AddComponent<ScriptedDriver>();
    bike->SetCarControl(_Rider);
    RunSeconds(1);
    return *bike;
  }

  ScriptedDriver& Rider() { return *_Rider; }

  /// Full throttle until the bike reaches `kph`; seconds taken (`limit` when never reached).
  float RideTo(const Torvan::BikeController& bike, float kph, float limit) {
    Rider().Set(1, 0);
    return RunUntil(limit, [&] { return ForwardKph(bike) >= kph; });
  }

  /// A fresh runtime on the repository's content, for one more case in the same test.
  void FreshBike() {
    _Rider = nullptr;
    Fresh();
  }

  /// Degrees the bike's nose points above the horizon.
  static float PitchUp(const Torvan::BikeController& bike) {
    return glm::degrees(std::asin(std::clamp(bike.GetTransform().Forward().y, -1.0f, 1.0f)));
  }

 private:
  Engine::Handle<ScriptedDriver> _Rider;
};

}  // namespace TorvanTest
