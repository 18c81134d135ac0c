/*
 * Gathers ratio requests and late registrars that other benchmark files add before main runs. Main
 * calls the registrars, runs the chosen benchmarks through a reporter that keeps times by name,
 * then looks those names up to print the ratios.
 */
#include "BenchMain.h"

#include <cstdio>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Registration.h"

namespace TorvanBench {

namespace {
struct Ratio {
  std::string Subject, Baseline, Label;
  std::string Without;  // when set, its time is taken off the subject's first
};
// Function-local, so the list is built on first use: callers add to it during static
// initialisation, whose order across source files is not fixed.
std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}
std::vector<std::function<void()>>& Registrars() {
  static std::vector<std::function<void()>> registrars;
  return registrars;
}

// Keeps each benchmark's time per iteration so ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        // Keyed by the full name, arguments and suffixes included, as in "CarsWholeStep/100". The
        // time is in the benchmark's own unit, so the names in one ratio must share a unit.
        Times[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};
}  // namespace

void ReportRatio(std::string subject, std::string baseline, std::string label) {
  Ratios().push_back({std::move(subject), std::move(baseline), std::move(label), {}});
}

void ReportDifferenceRatio(std::string subject, std::string without, std::string baseline, std::string label) {
  Ratios().push_back({std::move(subject), std::move(baseline), std::move(label), std::move(without)});
}

void RegisterLater(std::function<void()> registrar) { Registrars().push_back(std::move(registrar)); }

}  // namespace TorvanBench

int main(int argc, char** argv) {
  Torvan::RegisterGameTypes();
  for (const auto& registrar : TorvanBench::Registrars()) registrar();
  benchmark::Initialize(&argc, argv);
  TorvanBench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& r : TorvanBench::Ratios()) {
    const auto s = reporter.Times.find(r.Subject);
    const auto b = reporter.Times.find(r.Baseline);
    const auto w = r.Without.empty() ? reporter.Times.end() : reporter.Times.find(r.Without);
    // A benchmark the command line left out has no time, so its ratios are skipped.
    if (s == reporter.Times.end() || b == reporter.Times.end() || b->second <= 0) continue;
    if (!r.Without.empty() && w == reporter.Times.end()) continue;
    // Times of 5 and 2 over a baseline of 6 print (5 - 2) / 6 = 0.50.
    const double subject = s->second - (r.Without.empty() ? 0.0 : w->second);
    std::printf("ratio %-58s %.2f\n", r.Label.c_str(), subject / b->second);
  }
  benchmark::Shutdown();
  return 0;
}
