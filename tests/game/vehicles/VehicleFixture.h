#pragma once
// Scenes with the test chassis from the repository's content (floor, ground detection, spawn), and
// a small floating vehicle on scratch content.

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Engine/Data/Asset.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/ObjectGroundEntity.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace TorvanTest {

class VehicleTest : public SceneTest {
 protected:
  VehicleTest() {
    RestartOnRepositoryContent();
  }

  /// The scene's ground detection, with a default ground of `stiffness`.
  Torvan::GroundDetection& AddGroundDetection(float stiffness = 1) {
    auto* detection = GetScene().CreateObject("GroundDetection").AddComponent<Torvan::GroundDetection>();
    detection->DefaultGroundConfig->Caption = "Default";
    detection->DefaultGroundConfig->WheelStiffness = stiffness;
    return *detection;
  }

  /// A 200 m static floor whose top is at `height`; with `ground`, it carries that ground.
  Engine::SceneObject& AddFloor(const Torvan::GroundConfigPtr& ground = nullptr, float height = 0) {
    Engine::SceneObject& floor = GetScene().CreateObject("Floor");
    floor.GetTransform().SetPosition({0, height - 0.5f, 0});
    floor.AddComponent<Engine::BoxCollider>()->Size = {200, 1, 200};
    if (ground) floor.AddComponent<Torvan::ObjectGroundEntity>()->GroundConfig = ground;
    return floor;
  }

  static Torvan::GroundConfigPtr Ground(const char* caption, float stiffness) {
    auto config = std::make_shared<Torvan::GroundConfig>();
    config->Caption = caption;
    config->WheelStiffness = stiffness;
    return config;
  }

  /// A clone of templates/test/chassis.
  Torvan::VehicleController& SpawnChassis(const glm::vec3& position, const glm::quat& rotation = {1, 0, 0, 0}) {
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/test/chassis");
    EXPECT_NE(tpl, nullptr);
    Engine::SceneObject* clone = GetScene().Instantiate(*tpl->Root(), position, rotation);
    return *clone->GetComponent<Torvan::VehicleController>();
  }

  static std::vector<Torvan::Wheel*> WheelsOf(const Torvan::VehicleController& vehicle) {
    std::vector<Torvan::Wheel*> wheels;
    for (const auto& wheel : vehicle.Wheels) wheels.push_back(wheel.Get());
    return wheels;
  }
};

/// A floating vehicle (no gravity unless asked) with a 4 × 1 × 2 m body box and a 1 m box on top.
class FloatingVehicleTest : public SceneTest {
 protected:
  void SetUp() override {
    WriteContent("Settings", R"({"type": "Settings", "GameSettings": "g", "ResourcesSettings": "r"})");
    WriteContent("g", R"({"type": "GameSettings", "EnumMeasurementSystem": "KM"})");
    WriteContent("r", R"({"type": "ResourcesSettings"})");
    WriteContent("m/big", R"({"type": "BoxMesh", "Size": [4, 1, 2]})");
    WriteContent("m/small", R"({"type": "BoxMesh", "Size": [1, 1, 1]})");
    WriteTemplate("v", "");
    WriteTemplate("authored", R"(, "BaseViews": ["/V/Top"])");
    WriteTemplate("falling", "", true);
    Restart();
  }
  void WriteTemplate(const std::string& name, const std::string& extra, bool gravity = false) {
    WriteContent(name, R"({"type": "Template", "root": {"name": "V", "components": [
        {"type": "Rigidbody", "Mass": 1000, "UseGravity": )" + std::string(gravity ? "true" : "false") + R"(},
        {"type": "BoxCollider", "Size": [4, 1, 2]},
        {"type": "VehicleController", "COM": "/V/COM")" + extra + R"(}],
      "children": [
        {"name": "COM", "position": [0, -0.2, 0.3]},
        {"name": "Body", "components": [{"type": "MeshFilter", "SharedMesh": "m/big"}, {"type": "MeshRenderer"}]},
        {"name": "Top", "position": [0, 1, 0],
         "components": [{"type": "MeshFilter", "SharedMesh": "m/small"}, {"type": "MeshRenderer"}]}]}})");
  }
  Torvan::VehicleController& Spawn(const glm::vec3& position, const glm::quat& rotation = {1, 0, 0, 0}, const char* name = "v") {
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>(name);
    return *GetScene().Instantiate(*tpl->Root(), position, rotation)->GetComponent<Torvan::VehicleController>();
  }
  /// Sets the velocity and runs one fixed step, which measures it.
  void Move(Torvan::VehicleController& vehicle, const glm::vec3& velocity) {
    vehicle.RB()->SetVelocity(velocity);
    RuntimeRef().FixedStep();
  }
};

}  // namespace TorvanTest
