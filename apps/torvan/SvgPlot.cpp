/*
 * Builds a complete SVG document in one string. RenderSvgPlot fixes the size and the time axis,
 * opens the document, then moves down the page one series at a time. For each series DrawPanel
 * appends the frame, value grid, title and curve to that same string, and RenderSvgPlot adds the
 * time labels below. Both map time to x with the same formula, so a change to one needs the same
 * change in the other.
 */
#include "SvgPlot.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace TorvanApp {

namespace {

constexpr float Width = 960;
constexpr float PanelHeight = 200;
constexpr float Left = 70;
constexpr float Right = 20;
constexpr float Top = 40;
// Holds the labels up to 28 units below one panel and the title 8 units above the next.
constexpr float Gap = 40;

// A tick spacing of 1, 2 or 5 times a power of ten giving about `count` ticks over `range`.
float NiceStep(float range, int count) {
  // Written as a negation so that NaN takes this exit as well as zero and negative ranges.
  if (!(range > 0)) return 1;
  const float raw = range / static_cast<float>(count);
  const float power = std::pow(10.0f, std::floor(std::log10(raw)));
  const float fraction = raw / power;
  // For a range of 130 and a count of 5, raw is 26, power 10 and fraction 2.6, so the step is 20.
  const float nice = fraction < 1.5f ? 1 : fraction < 3.5f ? 2 : fraction < 7.5f ? 5 : 10;
  return nice * power;
}

// Leaves quotes alone, so the result suits text between tags and not attribute values.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

struct Axis {
  float Lo = 0, Hi = 1, Step = 1;
};

// Starting both ends at 0 keeps zero on the axis. Values from 0 to 130 give a step of 20 and an
// axis from 0 to 140.
Axis ValueAxis(const std::vector<float>& values) {
  float lo = 0, hi = 0;
  for (float v : values) {
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // An all-zero or empty series would otherwise give a zero span, which DrawPanel divides by.
  if (hi - lo < 1e-6f) hi = lo + 1;
  const float step = NiceStep(hi - lo, 5);
  return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

void DrawPanel(std::string& svg, const PlotSeries& series, const std::vector<float>& times, const Axis& time,
               float top) {
  const float plotWidth = Width - Left - Right;
  const Axis value = ValueAxis(series.Values);
  auto x = [&](float t) { return Left + (t - time.Lo) / (time.Hi - time.Lo) * plotWidth; };
  // SVG's y grows downwards, so values are measured up from the panel's bottom edge.
  auto y = [&](float v) { return top + PanelHeight - (v - value.Lo) / (value.Hi - value.Lo) * PanelHeight; };
  svg += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="#fafafa" stroke="#999"/>)", Left, top,
                     plotWidth, PanelHeight);
  svg += '\n';
  // The hundredth of a step absorbs rounding from the repeated addition, which could otherwise
  // drop the top line.
  for (float v = value.Lo; v <= value.Hi + value.Step * 0.01f; v += value.Step) {
    svg += fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="#ddd"/>)", Left, y(v), Width - Right,
                       y(v));
    svg += fmt::format(R"(<text x="{}" y="{:.1f}" font-size="12" text-anchor="end">{:g}</text>)", Left - 6,
                       y(v) + 4, v);
    svg += '\n';
  }
  svg += fmt::format(R"(<text x="{}" y="{}" font-size="14" font-weight="bold">{} ({})</text>)", Left, top - 8,
                     Escape(series.Name), Escape(series.Unit));
  svg += '\n';
  std::string points;
  const std::size_t count = std::min(times.size(), series.Values.size());
  for (std::size_t i = 0; i < count; ++i) {
    const float v = std::isfinite(series.Values[i]) ? series.Values[i] : 0;
    // Holds the previous value up to the new time, so the change shows as a vertical edge.
    if (series.Steps && i > 0) points += fmt::format("{:.1f},{:.1f} ", x(times[i]), y(series.Values[i - 1]));
    points += fmt::format("{:.1f},{:.1f} ", x(times[i]), y(v));
  }
  svg += fmt::format(R"(<polyline fill="none" stroke="{}" stroke-width="1.5" points="{}"/>)", series.Color, points);
  svg += '\n';
}

}  // namespace

std::string RenderSvgPlot(const std::string& title, const std::vector<float>& times,
                          const std::vector<PlotSeries>& series) {
  // Three series give 40 + 3 × 240 + 20 = 780.
  const float height = Top + static_cast<float>(series.size()) * (PanelHeight + Gap) + 20;
  Axis time;
  time.Lo = times.empty() ? 0 : times.front();
  // The last time is taken as the largest, so times must ascend. The minimum span keeps a single
  // sample from causing a division by zero.
  time.Hi = times.empty() ? 1 : std::max(times.back(), time.Lo + 1e-3f);
  time.Step = NiceStep(time.Hi - time.Lo, 10);
  std::string svg = fmt::format(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" font-family="sans-serif">)"
      "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      R"(<text x="{}" y="24" font-size="16">{}</text>)"
      "\n",
      Width, height, Left, Escape(title));
  float top = Top + 20;
  for (const PlotSeries& s : series) {
    DrawPanel(svg, s, times, time, top);
    const float bottom = top + PanelHeight;
    // Starts at the first multiple of the step inside the range: from 0.02 with a step of 2, the
    // first label is 2.
    for (float t = std::ceil(time.Lo / time.Step) * time.Step; t <= time.Hi + 1e-4f; t += time.Step) {
      const float px = Left + (t - time.Lo) / (time.Hi - time.Lo) * (Width - Left - Right);
      svg += fmt::format(R"(<text x="{:.1f}" y="{}" font-size="11" text-anchor="middle">{:g}</text>)", px,
                         bottom + 14, t);
    }
    svg += fmt::format(R"(<text x="{}" y="{}" font-size="11" text-anchor="end">s</text>)", Width - Right,
                       bottom + 28);
    svg += '\n';
    top += PanelHeight + Gap;
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace TorvanApp
