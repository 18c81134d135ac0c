#pragma once
// Scenes for the player and game-flow tests: small cars and player templates on scratch content,
// keys and buttons fed frame by frame, and a floor to stand on.

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Engine/Data/Asset.h"
#include "Engine/Input/Input.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "engine/Input/InputTestSupport.h"
#include "player/GameController.h"
#include "player/InitializePlayer.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundDetection.h"

namespace TorvanTest {

/// A per-player part that notes its label in a journal whenever it is bound.
class BindingProbe : public Torvan::InitializePlayer {
 public:
  std::string Label;  ///< authored

  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }
  void Reflect(Engine::FieldVisitor& v) override {
    Torvan::InitializePlayer::Reflect(v);
    v.Visit("Label", Label);
  }
  bool Initialize(Torvan::VehicleController* vehicle) override {
    Journal().push_back(Label);
    return Torvan::InitializePlayer::Initialize(vehicle);
  }
};

class PlayerSceneTest : public SceneTest {
 protected:
  PlayerSceneTest() {
    auto& registry = Engine::TypeRegistry::Instance();
    if (!registry.Find("TestBindingProbe")) registry.RegisterComponent<BindingProbe>("TestBindingProbe");
    BindingProbe::Journal().clear();
    WriteContent("Settings", R"({"type": "Settings", "GameSettings": "settings/g", "ResourcesSettings": "settings/r"})");
    // The trailer comes first: a spawn takes the first template that is a car.
    WriteContent("settings/g", R"({"type": "GameSettings", "AvailableVehicles": ["cars/trailer", "cars/a", "cars/b"]})");
    WriteResources(R"("PlayerControllerPrefab": "player/desktop", "PlayerControllerPrefab_ForMobile": "player/mobile")");
    WriteContent("m/box", R"({"type": "BoxMesh", "Size": [1.6, 0.6, 3.6]})");
    WriteContent("cars/trailer", VehicleTemplate("Trailer", "VehicleController", ""));
    WriteContent("cars/a", VehicleTemplate("A", "CarController", CarFields()));
    WriteContent("cars/b", VehicleTemplate("B", "CarController", CarFields()));
    WritePlayer("player/desktop", 10);
    WritePlayer("player/mobile", 5);
    Restart();
  }
  ~PlayerSceneTest() override { _Runtime.reset(); }  // before the input source it polls goes

  Engine::Runtime& Restart() { return RestartAs(false); }

  void WriteResources(const std::string& fields) { WriteContent("settings/r", R"({"type": "ResourcesSettings", )" + fields + "}"); }

  /// A player root with its input on a child; the mobile one is told apart by its steering rate.
  void WritePlayer(const std::string& name, float steerRate) {
    WriteContent(name, R"({"type": "Template", "root": {"name": "Player", "components": [
        {"type": "PlayerController", "InitializeObjects": ["/Player/Input"]}],
      "children": [{"name": "Input", "components": [{"type": "UserInput", "HorizontalChangeSpeed": )" +
                           std::to_string(steerRate) + "}]}]}}");
  }

  /// A one-wheeled vehicle of type `type` whose VehicleName is `name`, 0.3 m above its origin.
  static std::string VehicleTemplate(const std::string& name, const std::string& type, const std::string& fields) {
    return R"({"type": "Template", "root": {"name": ")" + name + R"(", "position": [0, 0.3, 0], "components": [
      {"type": "Rigidbody", "Mass": 800},
      {"type": "BoxCollider", "Center": [0, 0.6, 0], "Size": [1.6, 0.6, 3.6]},
      {"type": ")" + type + R"(", "VehicleName": ")" + name + R"(", "Wheels": ["/)" + name + R"(/Wheel"],
       "COM": "/)" + name + R"(/COM")" + fields + R"(}],
      "children": [
        {"name": "COM", "position": [0, 0.4, 0]},
        {"name": "Body", "position": [0, 0.6, 0], "components": [{"type": "MeshFilter", "SharedMesh": "m/box"}, {"type": "MeshRenderer"}]},
        {"name": "Wheel", "position": [0, 0.5, 0], "components": [
          {"type": "WheelCollider", "Radius": 0.3},
          {"type": "Wheel", "DriveWheel": true, "MaxBrakeTorque": 500}]}]}})";
  }
  static std::string CarFields() {
    return R"(, "Engine": {"MotorTorqueFromRpmCurve": [[0, 1], [7, 1]]},
       "Gearbox": {"GearsRatio": [3, 2, 1.5], "MainRatio": 4, "AutomaticGearBox": false, "HasRGear": true, "ReversGearRatio": 3},
       "Steer": {"EnableSteerLimit": false, "SteerChangeSpeedToVelocity": [[0, 100]], "SteerChangeSpeedFromVelocity": [[0, 100]],
                 "HandBrakeAngularHelpCurve": [[0, 0]], "DriftResistanceCurve": [[0, 0]]})";
  }

  /// A runtime on the same content that reports a mobile platform or not.
  Engine::Runtime& RestartAs(bool mobile) {
    _Runtime.reset();
    Engine::RuntimeSettings settings;
    settings.ContentRoot = _Content;
    settings.PreferencesFile = _Content / "preferences.json";
    settings.Mobile = mobile;
    _Runtime = std::make_unique<Engine::Runtime>(settings);
    _SourceAdded = false;
    return *_Runtime;
  }

  /// Ground detection and a 200 m floor with its top at 0.
  void AddGround() {
    GetScene().CreateObject("GroundDetection").AddComponent<Torvan::GroundDetection>();
    Engine::SceneObject& floor = GetScene().CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<Engine::BoxCollider>()->Size = {200, 1, 200};
  }

  Engine::SceneObject& TemplateRoot(const std::string& name) {
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>(name);
    EXPECT_NE(tpl, nullptr) << name;
    return *tpl->Root();
  }
  Torvan::VehicleController* TemplateVehicle(const std::string& name) {
    return TemplateRoot(name).GetComponent<Torvan::VehicleController>();
  }

  /// A copy of cars/<tpl> named `name` at `position`, tagged `tag`.
  Torvan::CarController& PlaceCar(const std::string& tpl, const std::string& name, const glm::vec3& position,
                                  const std::string& tag = "Player") {
    Engine::SceneObject* clone = GetScene().Instantiate(TemplateRoot("cars/" + tpl), position, glm::quat(1, 0, 0, 0));
    clone->Name = name;
    clone->Tag = tag;
    return *clone->GetComponent<Torvan::CarController>();
  }

  Engine::SceneObject& AddRespawn(const glm::vec3& position, const glm::quat& rotation = {1, 0, 0, 0}) {
    Engine::SceneObject& point = GetScene().CreateObject("Respawn");
    point.Tag = "Respawn";
    point.GetTransform().SetPositionAndRotation(position, rotation);
    return point;
  }

  Torvan::GameController& AddGameController() {
    return *GetScene().CreateObject("GameController").AddComponent<Torvan::GameController>();
  }

  // ---- input, one frame at a time ----
  void Feed(std::function<void(Engine::Input&)> step) {
    if (!_SourceAdded) RuntimeRef().GetInput().AddSource(_Source);
    _SourceAdded = true;
    _Source.Step = std::move(step);
  }
  /// One frame with `key` down, then one with it up.
  void Tap(Engine::Key key) {
    Feed([key](Engine::Input& in) { in.SetKey(key, true); });
    RunFrames(1);
    Feed([key](Engine::Input& in) { in.SetKey(key, false); });
    RunFrames(1);
  }

  ScriptedSource _Source;
  bool _SourceAdded = false;
};

}  // namespace TorvanTest
