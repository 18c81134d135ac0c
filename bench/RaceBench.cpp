// Race drivers: 225 computer-driven cars of the three templates lapping the circuit with the
// whole car logic, against the real-time budget of a 50 Hz step, and the drivers' share of it.

#include <string>

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "CircuitField.h"

namespace TorvanBench {
namespace {

constexpr int CarCount = 225;
constexpr int Steps = 1000;  // 20 s of racing timed, the same stretch in every benchmark

void CircuitRace225Step(benchmark::State& state) {
  CircuitField field(CarCount);
  if (field.Cars() != CarCount) state.SkipWithError("the circuit did not take every car");
  if (field.MeanSpeed() < 5) state.SkipWithError("the field is not under way");
  for (auto _ : state) field.Step();
  state.counters["mean_speed_m_per_s"] = field.MeanSpeed();
}
BENCHMARK(CircuitRace225Step)->Iterations(Steps)->Unit(benchmark::kMillisecond);

// Whole frames of 20 ms (one step each): the step plus every car's sound, effects, lights and
// the headless presentation.
void CircuitRace225Frame(benchmark::State& state) {
  CircuitField field(CarCount);
  for (auto _ : state) field.Frame();
}
BENCHMARK(CircuitRace225Frame)->Iterations(Steps)->Unit(benchmark::kMillisecond);

// The drivers' own time within the same whole steps.
void CircuitRace225Drivers(benchmark::State& state) {
  CircuitField field(CarCount);
  field.TakeDriverSeconds();
  for (auto _ : state) {
    field.Step();
    state.SetIterationTime(field.TakeDriverSeconds());
  }
}
BENCHMARK(CircuitRace225Drivers)->UseManualTime()->Iterations(Steps)->Unit(benchmark::kMillisecond);

// The real time one fixed step may take at 50 Hz.
void RealTime50HzStep(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.02);
}
BENCHMARK(RealTime50HzStep)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const bool Registered = [] {
  ReportRatio("RealTime50HzStep/iterations:1/manual_time", "CircuitRace225Step/iterations:1000",
              "225 race cars on the circuit: 20 ms of real time / one whole fixed step (times faster than real time)");
  ReportRatio("RealTime50HzStep/iterations:1/manual_time", "CircuitRace225Frame/iterations:1000",
              "225 race cars on the circuit: 20 ms / one whole 20 ms frame with effects and sound (times faster)");
  ReportRatio("CircuitRace225Drivers/iterations:1000/manual_time", "CircuitRace225Step/iterations:1000",
              "225 race cars on the circuit: share of the fixed step that is the race drivers");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
