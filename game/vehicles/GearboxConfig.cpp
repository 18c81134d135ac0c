/*
 * Lists the gearbox fields for reflection and clamps shift times and ratios, noting changes in the
 * caller's FieldRanges.
 */
#include "vehicles/GearboxConfig.h"

#include <cmath>
#include <string>

#include "vehicles/FieldRanges.h"

namespace Torvan {

namespace {
constexpr float MaxShiftTime = 5;  // s
constexpr float MinRatio = 0.01f;
constexpr float MaxRatio = 50;

// Zero, negative and non-finite ratios stay as they are, without a note; Clamp would turn 0 into
// 0.01, which looks like a real ratio. Of the rest, 0.001 becomes 0.01 and 80 becomes 50.
void ClampRatio(FieldRanges& ranges, float& ratio, const std::string& field) {
  if (ratio > 0 && std::isfinite(ratio)) ranges.Clamp(ratio, MinRatio, MaxRatio, field);
}
}  // namespace

void GearboxConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("ChangeUpGearTime", ChangeUpGearTime);
  v.Visit("ChangeDownGearTime", ChangeDownGearTime);
  v.Visit("AutomaticGearBox", AutomaticGearBox);
  v.Visit("GearsRatio", GearsRatio);
  v.Visit("MainRatio", MainRatio);
  v.Visit("HasRGear", HasRGear);
  v.Visit("ReversGearRatio", ReversGearRatio);
}

void GearboxConfig::ClampRanges(FieldRanges& ranges) {
  ranges.Clamp(ChangeUpGearTime, 0, MaxShiftTime, "ChangeUpGearTime");
  ranges.Clamp(ChangeDownGearTime, 0, MaxShiftTime, "ChangeDownGearTime");
  for (std::size_t i = 0; i < GearsRatio.size(); ++i) {
    ClampRatio(ranges, GearsRatio[i], "GearsRatio[" + std::to_string(i) + "]");
  }
  ClampRatio(ranges, MainRatio, "MainRatio");
  // Unlike the forward ratios, a negative or non-finite value becomes 0 here and is noted.
  ranges.Clamp(ReversGearRatio, 0, MaxRatio, "ReversGearRatio");
}

}  // namespace Torvan
