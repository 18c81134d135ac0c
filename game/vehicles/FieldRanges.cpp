/*
 * Clamps fields in place and gathers the notes under a nested name prefix until Report logs them
 * together.
 */
#include "vehicles/FieldRanges.h"

#include <fmt/format.h>

#include "Engine/Core/Curve.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/RangeChecks.h"

namespace Torvan {

FieldRanges::Scope::Scope(FieldRanges& ranges, std::string_view prefix)
    : _Ranges(ranges), _OuterLength(ranges._Prefix.size()) {
  _Ranges._Prefix += prefix;
}

// Cuts the prefix back to its outer length, so nested scopes must end in reverse order.
FieldRanges::Scope::~Scope() { _Ranges._Prefix.resize(_OuterLength); }

void FieldRanges::Clamp(float& value, float lo, float hi, std::string_view field) {
  const std::string name = _Prefix + std::string(field);
  value = Engine::RangeChecks::Clamped(value, lo, hi, name.c_str(), _Issues);
}

void FieldRanges::ClampCurve(Engine::Curve& curve, float lo, float hi, std::string_view field) {
  // Only key values change. Clamp adds the prefix, giving names like
  // "Engine.MotorTorqueFromRpmCurve[2]".
  for (std::size_t i = 0; i < curve.Keys.size(); ++i) {
    Clamp(curve.Keys[i].Value, lo, hi, fmt::format("{}[{}]", field, i));
  }
}

void FieldRanges::Report(std::string_view owner, std::string_view component) const {
  if (!Empty()) Engine::Log::Error("[{}] {}: {}", owner, component, _Issues);
}

}  // namespace Torvan
