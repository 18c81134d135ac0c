// Cars: fleets of 100 and 225 sports cars driven by an input timeline, against the same cars on
// Bullet's raycast vehicle and the box-chassis baseline, the share of the step that is the car
// logic itself, and 100 cars each towing a car trailer against the 100 cars alone.

#include <string>

#include <benchmark/benchmark.h>

#include "BenchChassis.h"
#include "CarBaseline.h"
#include "BenchMain.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "VehicleFleet.h"

namespace TorvanBench {
namespace {

constexpr const char* SportsCar = "templates/cars/sports";

int Count(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void CarsWholeStep(benchmark::State& state) {
  VehicleFleet fleet(Count(state), SportsCar);
  for (auto _ : state) fleet.Step();
}
BENCHMARK(CarsWholeStep)->Arg(100)->Arg(225);

void CarTrailerPairsWholeStep(benchmark::State& state) {
  VehicleFleet fleet(Count(state), SportsCar, "templates/trailers/car");
  state.counters["towing"] = fleet.Towing();
  for (auto _ : state) fleet.Step();
}
BENCHMARK(CarTrailerPairsWholeStep)->Arg(100);

void CarsLogicOnly(benchmark::State& state) {
  VehicleFleet fleet(Count(state), SportsCar);
  for (auto _ : state) fleet.StepLogicOnly();
}
BENCHMARK(CarsLogicOnly)->Arg(100)->Arg(225);

// The same cars on Bullet's raycast vehicle, with the engine world's sub-steps and with one.
void SportsCarsRaycastVehicles(benchmark::State& state) {
  RaycastCarFleet fleet(Count(state), "templates/cars/sports", Engine::PhysicsSettings{}.Substeps);
  for (auto _ : state) fleet.Step();
}
BENCHMARK(SportsCarsRaycastVehicles)->Arg(100)->Arg(225);
void SportsCarsRaycastVehiclesOneSubstep(benchmark::State& state) {
  RaycastCarFleet fleet(Count(state), "templates/cars/sports", 1);
  for (auto _ : state) fleet.Step();
}
BENCHMARK(SportsCarsRaycastVehiclesOneSubstep)->Arg(100)->Arg(225);

void ChassisRaycastVehicles(benchmark::State& state) {
  RaycastVehicleFleet fleet(Count(state));
  for (auto _ : state) fleet.Step();
}
BENCHMARK(ChassisRaycastVehicles)->Arg(100)->Arg(225);

const bool Registered = [] {
  for (const char* n : {"100", "225"}) {
    const std::string count = n;
    const auto name = [&](const char* benchmark) { return std::string(benchmark) + "/" + count; };
    ReportRatio(name("CarsWholeStep"), name("SportsCarsRaycastVehicles"),
                count + " sports cars (car logic, wheels, physics) / the same on btRaycastVehicle");
    ReportRatio(name("CarsWholeStep"), name("SportsCarsRaycastVehiclesOneSubstep"),
                count + " sports cars / the same on btRaycastVehicle at 1 Bullet sub-step");
    ReportRatio(name("CarsWholeStep"), name("ChassisRaycastVehicles"),
                count + " sports cars / " + count + " btRaycastVehicle box chassis");
    ReportRatio(name("CarsLogicOnly"), name("CarsWholeStep"), count + " cars: share of the step that is car logic");
  }
  ReportRatio("CarTrailerPairsWholeStep/100", "CarsWholeStep/100", "100 cars each towing a car trailer / 100 cars alone");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
