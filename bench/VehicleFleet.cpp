/*
 * Builds a runtime with ground tiles and a grid of cloned vehicles, then advances it one fixed
 * step at a time for the benchmarks. The drivers on all clones follow one generated timeline,
 * which is an input source of the runtime, so the cars get the same commands. The constructor does
 * the untimed work: placing, settling and, with trailers, coupling. After that, Step feeds the
 * input clock before the physics.
 */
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
#include "vehicles/TrailerController.h"

namespace TorvanBench {

namespace {

// A cycle lasts 5 s: cycle 1 has events at 5, 6, 7 and 8 s, and the braking set at 8 holds until
// 10. The 2000 cycles cover 10000 s, or 500000 steps of 0.02 s.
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

// Rows far enough apart for a car with a trailer behind it.
glm::vec3 PairStart(int index, int count) {
  // Recovers the row from a grid starting at z = -60 with rows 12 apart, then spaces the rows 20
  // apart: z = -48 is row 1 and becomes -40. These constants must agree with CarStart.
  glm::vec3 start = CarStart(index, count);
  const float row = (start.z + 60.0f) / 12.0f;
  start.z = -60.0f + 20.0f * row;
  return start;
}

}  // namespace

VehicleFleet::VehicleFleet(int count, const std::string& vehicleTemplate, const char* trailer) {
  Torvan::RegisterGameTypes();
  Engine::RuntimeSettings settings;
  settings.ContentRoot = TORVAN_CONTENT_DIR;
  _Runtime = std::make_unique<Engine::Runtime>(settings);
  Engine::Scene& scene = _Runtime->GetScene();
  if (trailer) scene.Limits.MaxObjects = 30000;  // a trailer adds about half a car's objects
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
  // A template that did not load leaves the fleet empty.
  for (int i = 0; vehicle && i < count; ++i) {
    const glm::vec3 start = trailer ? PairStart(i, count) : CarStart(i, count);
    Engine::SceneObject* clone = scene.Instantiate(*vehicle->Root(), start, glm::quat(1, 0, 0, 0));
    if (auto* controller = clone->GetComponent<Torvan::CarController>()) {
      controller->SetCarControl(clone->AddComponent<TorvanApp::TimelineDriver>());
      _Cars.push_back(controller);
      if (trailer) AddTrailer(*controller, trailer);
    }
  }
  // These steps bypass BeginFrame and leave _Steps at 0, so settling uses up none of the timeline.
  for (int i = 0; i < 50; ++i) _Runtime->FixedStep();  // settled on their wheels
  if (!trailer) return;
  for (Torvan::CarController* car : _Cars) car->TryConnectDisconnectTrailer();
  for (int i = 0; i < 150; ++i) _Runtime->FixedStep();  // hitches pulled in
}

// The trailer is created at the origin first because its hitch offset is read from the instance.
// With the car's hitch at z = 10 and an offset of 4, the root goes to 5.7 and the trailer's hitch
// to 9.7.
void VehicleFleet::AddTrailer(const Torvan::CarController& car, const char* name) {
  auto* tpl = _Runtime->Assets().Load<Engine::Template>(name);
  if (!tpl || !tpl->Root() || !car.TrailerConnectorPosition) return;
  Engine::SceneObject* trailer = _Runtime->GetScene().Instantiate(*tpl->Root(), glm::vec3(0), glm::quat(1, 0, 0, 0));
  const auto* controller = trailer->GetComponent<Torvan::TrailerController>();
  if (!controller || !controller->TrailerConnectorPosition) return;
  const float hitch = controller->TrailerConnectorPosition->LocalPosition().z;
  const glm::vec3 carHitch = car.TrailerConnectorPosition->Position();
  trailer->GetTransform().SetPosition({carHitch.x, 0.2f, carHitch.z - 0.3f - hitch});
}

int VehicleFleet::Towing() const {
  int towing = 0;
  for (const Torvan::CarController* car : _Cars) towing += car->ConnectedTrailer() ? 1 : 0;
  return towing;
}

// _Timeline is declared after _Runtime and so destroyed before it; the input must let go of it
// first.
VehicleFleet::~VehicleFleet() { _Runtime->GetInput().RemoveSource(_Timeline); }

void VehicleFleet::Step() {
  // Input is read at frame starts; a bare fixed step needs the clock the timeline follows.
  Engine::Time clock = _Runtime->GetTime();
  // Multiplying the step count avoids the drift of adding 0.02 repeatedly; step 50 gives 1 s.
  clock.GameTime = static_cast<float>(++_Steps) * 0.02f;
  _Runtime->GetInput().BeginFrame(clock);
  _Runtime->FixedStep();
}

// Neither the input clock nor _Steps advances here.
void VehicleFleet::StepLogicOnly() { _Runtime->GetScene().DispatchPhysicsStep(); }

}  // namespace TorvanBench
