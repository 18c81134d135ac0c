// Bikes: a fleet of 100 sports bikes against 100 sports cars on the same ground with the same
// timeline, and the share of the bikes' step that is their own logic.

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "VehicleFleet.h"

namespace TorvanBench {
namespace {

constexpr int FleetSize = 100;

void BikesWholeStep(benchmark::State& state) {
  VehicleFleet fleet(FleetSize, "templates/bikes/sports");
  for (auto _ : state) fleet.Step();
}
BENCHMARK(BikesWholeStep);

void BikesLogicOnly(benchmark::State& state) {
  VehicleFleet fleet(FleetSize, "templates/bikes/sports");
  for (auto _ : state) fleet.StepLogicOnly();
}
BENCHMARK(BikesLogicOnly);

// The baseline of this file, run in the same process: the car fleet of CarBench at the same size.
void CarsBaselineWholeStep(benchmark::State& state) {
  VehicleFleet fleet(FleetSize, "templates/cars/sports");
  for (auto _ : state) fleet.Step();
}
BENCHMARK(CarsBaselineWholeStep);

const bool Registered = [] {
  ReportRatio("BikesWholeStep", "CarsBaselineWholeStep", "100 sports bikes (logic, two wheels, physics) / 100 sports cars");
  ReportRatio("BikesLogicOnly", "BikesWholeStep", "100 bikes: share of the step that is bike logic");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
