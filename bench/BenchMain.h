#pragma once
// Benchmarks are reported as ratios against a baseline measured in the same run.

#include <string>

namespace TorvanBench {

/// Asks the main to print time(subject) / time(baseline) after the run.
void ReportRatio(std::string subject, std::string baseline, std::string label);

}  // namespace TorvanBench
