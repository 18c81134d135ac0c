// The soak run: a bunched pack of computer-driven cars racing and crashing round the circuit
// for a long stretch of simulated time. Not a test: scripts/soak runs it and prints, at 1, 10 and
// 60 simulated minutes, the resident memory, the cars still in the race, any car whose body
// state is not finite, and the count of resets so far.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <glm/common.hpp>

#include "CircuitField.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "vehicles/CarController.h"

namespace {

/// kB of a /proc/self/status line ("VmRSS", "VmHWM"); 0 where the file is missing.
long StatusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return 0;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

int main(int argc, char** argv) {
  const int cars = argc > 1 ? std::atoi(argv[1]) : 50;
  const int minutes = argc > 2 ? std::atoi(argv[2]) : 60;
  if (cars < 1 || cars > 300 || minutes < 1 || minutes > 600) {
    std::fprintf(stderr, "usage: torvan_soak [cars 1..300] [simulated minutes 1..600]\n");
    return 2;
  }
  TorvanBench::CircuitField field(cars, 7.0f, 0);
  Engine::Scene& scene = field.GetRuntime().GetScene();
  long resets = 0;
  for (Torvan::CarController* car : scene.FindObjectsOfType<Torvan::CarController>()) {
    car->ResetVehicleAction.Add([&resets] { ++resets; });
  }
  std::printf("%d cars bunched 7 m apart on the circuit, %d simulated minutes\n", static_cast<int>(field.Cars()), minutes);
  std::printf("%8s %8s %10s %10s %6s %9s %7s\n", "sim min", "wall s", "RSS MB", "peak MB", "cars", "not finite", "resets");
  const auto start = std::chrono::steady_clock::now();
  constexpr int StepsPerMinute = 60 * 50;
  for (int minute = 1; minute <= minutes; ++minute) {
    for (int i = 0; i < StepsPerMinute; ++i) field.Step();
    if (minute != 1 && minute % 10 != 0 && minute != minutes) continue;
    int alive = 0;
    int broken = 0;
    for (const Torvan::CarController* car : scene.FindObjectsOfType<Torvan::CarController>()) {
      ++alive;
      const Engine::Rigidbody* body = car->RB();
      if (!body || !Finite(body->Position()) || !Finite(body->Velocity())) ++broken;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%8d %8.0f %10.1f %10.1f %6d %9d %7ld\n", minute, wall, StatusKilobytes("VmRSS") / 1024.0,
                StatusKilobytes("VmHWM") / 1024.0, alive, broken, resets);
    std::fflush(stdout);
  }
  return 0;
}
