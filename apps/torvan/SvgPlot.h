#pragma once
// Line charts against time as a standalone SVG file, drawn without any plotting library.

#include <string>
#include <vector>

namespace TorvanApp {

struct PlotSeries {
  std::string Name;           ///< panel title, e.g. "speed"
  std::string Unit;           ///< axis unit, e.g. "km/h"
  std::string Color = "#1f77b4";
  std::vector<float> Values;  ///< one per time sample
  bool Steps = false;         ///< draw as a staircase (gears)
};

/// One panel per series, stacked, sharing the time axis; each panel has its own value axis with
/// round tick values. Series shorter than `times` are drawn as far as they go.
std::string RenderSvgPlot(const std::string& title, const std::vector<float>& times,
                          const std::vector<PlotSeries>& series);

}  // namespace TorvanApp
