// Twenty cars of the three templates driving circles with boost, brakes and hand-brake slides:
// the frame cost of their sound, effects and lights against their physics step, measured in the
// same run on the null render and audio backends.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "BenchMain.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioWorld.h"
#include "Engine/Data/Asset.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputTimeline.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "Registration.h"
#include "TimelineDriver.h"
#include "vehicles/CarController.h"
#include "vehicles/CarLighting.h"
#include "vehicles/LightObject.h"

namespace TorvanBench {
namespace {

constexpr int CarCount = 20;
constexpr int Columns = 5;
constexpr float Spacing = 30;  // m between the circles' starts, so the cars keep apart
constexpr float FrameTime = 0.02f;
const char* const Templates[] = {"templates/cars/sports", "templates/cars/hatchback", "templates/cars/pickup"};

// A 10 s cycle: full throttle round a circle, boost, a hard brake, a hand-brake slide.
std::string Timeline() {
  std::string events;
  for (int cycle = 0; cycle < 1000; ++cycle) {
    const int t = cycle * 10;
    events += fmt::format(R"({}{{"t": {}, "set": {{"Vertical": 1, "Horizontal": 0.6, "HandBrake": false}}}},)"
                          R"({{"t": {}, "set": {{"Boost": true}}}}, {{"t": {}, "set": {{"Boost": false}}}},)"
                          R"({{"t": {}, "set": {{"Vertical": -1}}}}, {{"t": {}, "set": {{"Vertical": 1, "HandBrake": true}}}})",
                          cycle ? "," : "", t, t + 4, t + 6, t + 7, t + 8);
  }
  return "{\"events\": [" + events + "]}";
}

// The fleet on flat ground under one camera with the listener, seeing every car. The runtime
// never steps physics inside a frame: each step and each frame are run and timed apart.
class FxFleet {
 public:
  explicit FxFleet(bool effects) {
    Torvan::RegisterGameTypes();
    Engine::RuntimeSettings settings;
    settings.ContentRoot = TORVAN_CONTENT_DIR;
    settings.MaxFixedStepsPerFrame = 0;
    _Runtime = std::make_unique<Engine::Runtime>(settings);
    Engine::Scene& scene = _Runtime->GetScene();
    Engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<Engine::BoxCollider>()->Size = {400, 1, 400};
    scene.Instantiate(*_Runtime->Assets().Load<Engine::Template>("templates/ground/default")->Root());
    Engine::SceneObject& eye = scene.CreateObject("Camera");
    eye.GetTransform().SetPosition({0, 150, 0});
    eye.GetTransform().SetEulerAngles({90, 0, 0});
    eye.AddComponent<Engine::Camera>()->FieldOfView = 90;
    eye.AddComponent<Engine::AudioListener>();
    std::string error;
    _Timeline.Parse(Timeline(), "bench timeline", error);
    _Runtime->GetInput().AddSource(_Timeline);
    for (int i = 0; i < CarCount; ++i) AddCar(i, effects);
    for (int i = 0; i < 100; ++i) {  // settled, rolling and sounding
      _Runtime->FixedStep();
      _Runtime->Frame(FrameTime);
    }
  }
  ~FxFleet() { _Runtime->GetInput().RemoveSource(_Timeline); }

  /// s of one fixed step of the whole fleet: car logic, wheels, physics and its reports.
  double TimedStep() { return Timed([this] { _Runtime->FixedStep(); }); }
  /// s of one frame without a physics step: input, every per-frame and after-frame update, the
  /// render world's and the audio world's presentation.
  double TimedFrame() { return Timed([this] { _Runtime->Frame(FrameTime); }); }

  std::size_t LiveParticles() const {
    std::size_t live = 0;
    for (const Engine::ParticleDraw& draw : _Runtime->Render().Particles()) live += draw.Particles.size();
    return live;
  }
  std::size_t Voices() const { return _Runtime->Audio().Voices().size(); }

 private:
  template <class Fn>
  static double Timed(Fn&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void AddCar(int index, bool effects) {
    const glm::vec3 start(Spacing * static_cast<float>(index % Columns - Columns / 2), 0.3f,
                          Spacing * static_cast<float>(index / Columns - 2));
    auto* source = _Runtime->Assets().Load<Engine::Template>(Templates[index % 3]);
    Engine::SceneObject* car = _Runtime->GetScene().Instantiate(*source->Root(), start, glm::quat(1, 0, 0, 0));
    auto* controller = car->GetComponent<Torvan::CarController>();
    controller->SetCarControl(car->AddComponent<TorvanApp::TimelineDriver>());
    auto* lighting = car->GetComponent<Torvan::CarLighting>();
    if (effects) {
      // Every other car with its head lamps and a turn signal on, so each kind of lamp works.
      if (lighting && index % 2 == 0) {
        lighting->SwitchMainLights();
        lighting->TurnsEnable(Torvan::TurnsStates::Left);
      }
      return;
    }
    for (const char* rig : {"Effects", "Sounds"}) {
      if (Engine::Transform* found = car->GetTransform().Find(rig)) found->GetSceneObject().SetActive(false);
    }
    if (lighting) lighting->SetEnabled(false);
    for (Torvan::LightObject* lamp : car->GetComponentsInChildren<Torvan::LightObject>()) lamp->SetEnabled(false);
  }

  std::unique_ptr<Engine::Runtime> _Runtime;
  Engine::InputTimeline _Timeline;
};

void RunFleet(benchmark::State& state, bool effects, bool frames) {
  FxFleet fleet(effects);
  for (auto _ : state) {
    const double step = fleet.TimedStep();
    const double frame = fleet.TimedFrame();
    state.SetIterationTime(frames ? frame : step);
  }
  state.counters["particles"] = static_cast<double>(fleet.LiveParticles());
  state.counters["voices"] = static_cast<double>(fleet.Voices());
}

void CarFxFrame(benchmark::State& state) { RunFleet(state, true, true); }
BENCHMARK(CarFxFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void CarFxStep(benchmark::State& state) { RunFleet(state, true, false); }
BENCHMARK(CarFxStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void CarBareFrame(benchmark::State& state) { RunFleet(state, false, true); }
BENCHMARK(CarBareFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

const bool Registered = [] {
  ReportRatio("CarFxFrame/manual_time", "CarFxStep/manual_time",
              "20 cars: a frame with sound, effects and lights / their physics step");
  ReportRatio("CarBareFrame/manual_time", "CarFxStep/manual_time",
              "20 cars: a frame without sound, effects and lights / the physics step");
  ReportDifferenceRatio("CarFxFrame/manual_time", "CarBareFrame/manual_time", "CarFxStep/manual_time",
                        "20 cars: sound, effects and lights alone / their physics step");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
