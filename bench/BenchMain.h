#pragma once
// Benchmarks are reported as ratios against a baseline measured in the same run.

#include <functional>
#include <string>

namespace TorvanBench {

/// Asks the main to print time(subject) / time(baseline) after the run.
void ReportRatio(std::string subject, std::string baseline, std::string label);
/// Asks the main to print (time(subject) - time(without)) / time(baseline): the share of a cost
/// that is one part's when that part can only be measured as the difference of two runs.
void ReportDifferenceRatio(std::string subject, std::string without, std::string baseline, std::string label);
/// Runs `registrar` in the main once the game types are registered and before the command line
/// picks benchmarks: for benchmarks whose list comes from the content (one per level).
void RegisterLater(std::function<void()> registrar);

}  // namespace TorvanBench
