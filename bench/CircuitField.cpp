/*
 * Loads the circuit, switches off the cars and game controller it comes with, and places its own
 * cars along the first AI path, each with a driver that times itself. The drivers add to one total
 * in the field while the runtime steps, and the caller takes that total out between measurements.
 * The constructor also runs the warm-up, so a new field is already moving if its drivers started.
 */
#include "CircuitField.h"

#include <chrono>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "Engine/Core/Rotation.h"
#include "Engine/Data/Asset.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Registration.h"
#include "ai/AIConfigs.h"
#include "ai/AIPath.h"
#include "ai/RaceAIControl.h"
#include "vehicles/CarController.h"

namespace TorvanBench {

namespace {

/// A race driver that adds the time its own steps take to a total kept by the field.
class TimedRaceAIControl : public Torvan::RaceAIControl {
 public:
  // Set by the field after the component is added; while it is null the driver runs untimed.
  double* Seconds = nullptr;
  void OnPhysicsStep() override {
    const auto start = std::chrono::steady_clock::now();
    RaceAIControl::OnPhysicsStep();
    if (Seconds) *Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

void RegisterTimedDriver() {
  // The static's initialiser runs once per process, so building several fields registers the type
  // only once.
  static const bool registered = [] {
    Torvan::RegisterGameTypes();
    Engine::TypeRegistry::Instance().RegisterComponent<TimedRaceAIControl>("TimedRaceAIControl",
                                                                           Torvan::StepPhases::Drivers);
    return true;
  }();
  (void)registered;
}

}  // namespace

CircuitField::CircuitField(int count, float spacing, int warmUpSteps) {
  RegisterTimedDriver();
  Engine::RuntimeSettings settings;
  settings.ContentRoot = TORVAN_CONTENT_DIR;
  settings.Limits.MaxObjects = 30000;  // some 45 objects a car
  _Runtime = std::make_unique<Engine::Runtime>(settings);
  _Runtime->LoadScene("circuit");
  Engine::Scene& scene = _Runtime->GetScene();
  for (Torvan::CarController* car : scene.FindObjectsOfType<Torvan::CarController>()) car->GetSceneObject().SetActive(false);
  if (Engine::SceneObject* controller = scene.Find("GameController")) controller->SetActive(false);
  const Torvan::AIPath* path = Torvan::AIPath::FirstPath();
  auto* asset = _Runtime->Assets().Load<Torvan::GameBalance::BaseAIConfigAsset>("ai/race");
  const char* templates[] = {"templates/cars/sports", "templates/cars/hatchback", "templates/cars/pickup"};
  // Without a path no car is placed, and MeanSpeed then returns 0.
  for (int i = 0; path && i < count; ++i) {
    // With a spacing of 8, cars 0 to 2 share distance 0 and cars 3 to 5 distance 8, in rows of
    // three. With spacing 0 each car has its own distance: car 15 of 30 starts half a lap along.
    const float along = spacing > 0 ? spacing * static_cast<float>(i / 3) : path->Length() * static_cast<float>(i) / static_cast<float>(count);
    const Torvan::RoutePoint at = path->GetRoutePoint(along);
    // For a path heading along +z this gives +x, so i % 3 puts the cars 3 m left, in the middle
    // and 3 m right.
    const glm::vec3 right = glm::cross(at.Direction, glm::vec3(0, -1, 0));
    const glm::vec3 position = at.Position + right * (3.0f * static_cast<float>(i % 3 - 1)) + glm::vec3(0, 0.3f, 0);
    // Yaw 0 faces +z and 90 faces +x, hence x before z in atan2.
    const float yaw = glm::degrees(std::atan2(at.Direction.x, at.Direction.z));
    Engine::SceneObject* car =
        scene.Instantiate(*_Runtime->Assets().Load<Engine::Template>(templates[i % 3])->Root(), position, Engine::Euler(0, yaw, 0));
    if (!car) continue;
    car->SetLayer(8);  // where the drivers' rays see cars, as on the circuit's own grid
    car->GetComponent<Torvan::CarController>()->Gearbox.AutomaticGearBox = true;  // the drivers never shift
    auto* driver = car->AddComponent<TimedRaceAIControl>();
    driver->AIConfigAsset = asset;
    driver->Seconds = &_DriverSeconds;
    // Counts only cars that were really created, as MeanSpeed divides by it.
    ++_Cars;
  }
  for (int i = 0; i < warmUpSteps; ++i) _Runtime->FixedStep();
}

CircuitField::~CircuitField() = default;

void CircuitField::Step() { _Runtime->FixedStep(); }

void CircuitField::Frame() { _Runtime->Frame(0.02f); }

float CircuitField::MeanSpeed() const {
  float sum = 0;
  for (const Torvan::CarController* car : _Runtime->GetScene().FindObjectsOfType<Torvan::CarController>()) {
    sum += car->CurrentSpeed();
  }
  return _Cars ? sum / static_cast<float>(_Cars) : 0.0f;
}

// Reading resets the total. The first call also returns the warm-up's share, so take it once
// before measuring.
double CircuitField::TakeDriverSeconds() { return std::exchange(_DriverSeconds, 0.0); }

}  // namespace TorvanBench
