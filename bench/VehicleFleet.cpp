#include "VehicleFleet.h"

#include <fmt/format.h>

#include "CarBaseline.h"
#include "Engine/Data/Asset.h"
#include "Engine/Input/Input.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Scene/SceneObject.h"
#include "Registration.h"
#include "TimelineDriver.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundDetection.h"

namespace TorvanBench {

namespace {

std::string Timeline() {
  std::string events;
  for (int cycle = 0; cycle < 2000; ++cycle) {
    const int t = cycle * 5;
    events += fmt::format(R"({}{{"t": {}, "set": {{"Vertical": 1, "Horizontal": 0.3}}}},)"
                          R"({{"t": {}, "set": {{"Horizontal": -0.3}}}}, {{"t": {}, "set": {{"Horizontal": 0.3}}}},)"
                          R"({{"t": {}, "set": {{"Vertical": -1, "Horizontal": 0}}}})",
                          cycle ? "," : "", t, t + 1, t + 2, t + 3);
  }
  return "{\"events\": [" + events + "]}";
}

}  // namespace

VehicleFleet::VehicleFleet(int count, const std::string& vehicleTemplate) {
  Torvan::RegisterGameTypes();
  Engine::RuntimeSettings settings;
  settings.ContentRoot = TORVAN_CONTENT_DIR;
  _Runtime = std::make_unique<Engine::Runtime>(settings);
  Engine::Scene& scene = _Runtime->GetScene();
  scene.CreateObject("Ground detection").AddComponent<Torvan::GroundDetection>();
  for (const glm::vec3& centre : GroundTiles()) {
    Engine::SceneObject& tile = scene.CreateObject("Ground");
    tile.GetTransform().SetPosition(centre);
    tile.AddComponent<Engine::BoxCollider>()->Size = {GroundTileSize, 1, GroundTileSize};
  }
  auto* vehicle = _Runtime->Assets().Load<Engine::Template>(vehicleTemplate);
  std::string error;
  _Timeline.Parse(Timeline(), "bench timeline", error);
  _Runtime->GetInput().AddSource(_Timeline);
  for (int i = 0; vehicle && i < count; ++i) {
    Engine::SceneObject* clone = scene.Instantiate(*vehicle->Root(), CarStart(i, count), glm::quat(1, 0, 0, 0));
    if (auto* controller = clone->GetComponent<Torvan::CarController>()) {
      controller->SetCarControl(clone->AddComponent<TorvanApp::TimelineDriver>());
    }
  }
  for (int i = 0; i < 50; ++i) _Runtime->FixedStep();
}

VehicleFleet::~VehicleFleet() { _Runtime->GetInput().RemoveSource(_Timeline); }

void VehicleFleet::Step() {
  // Input is read at frame starts; a bare fixed step needs the clock the timeline follows.
  Engine::Time clock = _Runtime->GetTime();
  clock.GameTime = static_cast<float>(++_Steps) * 0.02f;
  _Runtime->GetInput().BeginFrame(clock);
  _Runtime->FixedStep();
}

void VehicleFleet::StepLogicOnly() { _Runtime->GetScene().DispatchPhysicsStep(); }

}  // namespace TorvanBench
