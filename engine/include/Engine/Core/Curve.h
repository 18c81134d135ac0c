#pragma once
// Authored float-to-float curves (engine torque over rpm, grip over slip, damage over impact speed).

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

/// One control point; tangents are slopes in value units per time unit.
struct Keyframe {
  /// Position along the curve's input axis.
  float Time = 0;
  /// Curve value at Time.
  float Value = 0;
  /// Slope arriving from the left; non-finite makes the segment before this key a step.
  float InTangent = 0;
  /// Slope leaving to the right; non-finite makes the segment after this key a step.
  float OutTangent = 0;

  bool operator==(const Keyframe&) const = default;
};

class Curve {
 public:
  /// Control points sorted by Time. Keys sharing a time make a jump at that time.
  std::vector<Keyframe> Keys;

  Curve() = default;
  /// Takes `keys` in any order (sorted here, stable for equal times); keys with a non-finite
  /// time or value are dropped with one error line.
  explicit Curve(std::vector<Keyframe> keys);

  /// Cubic Hermite between neighbouring keys (left key's OutTangent, right key's InTangent, both
  /// scaled by the segment length); the first/last value outside the keys; 0 when empty.
  /// Non-finite time gives the first key's value. A non-finite tangent holds the left value.
  float Evaluate(float time) const;
  /// Evaluate(time), bit for bit, looking first at the segment `segment` names (any value is
  /// safe; the call leaves there the one it used), so runs of nearby times skip the key search.
  float Evaluate(float time, std::size_t& segment) const;
  /// Inserts a key with flat tangents keeping Keys sorted; a key already at `time` is replaced.
  /// Non-finite input logs an error and changes nothing.
  void AddKey(float time, float value);

  /// Straight line through (t0, v0) and (t1, v1), flat outside; points are swapped if t1 < t0.
  /// Equal or non-finite times log an error and give Constant(v0).
  static Curve Linear(float t0, float v0, float t1, float v1);
  /// One key at time 0; non-finite value logs an error and gives Constant(0).
  static Curve Constant(float value);

  /// True when there are no keys.
  bool Empty() const { return Keys.empty(); }
  /// Number of keys.
  std::size_t Length() const { return Keys.size(); }
  /// Time of the first key; 0 when empty.
  float FirstTime() const { return Keys.empty() ? 0.0f : Keys.front().Time; }
  /// Time of the last key; 0 when empty.
  float LastTime() const { return Keys.empty() ? 0.0f : Keys.back().Time; }

  bool operator==(const Curve&) const = default;
};

/// Reads a curve from its compact data-file form:
///   [[t, v], [t, v, in, out], ...]  keys; [t, v] gets flat tangents
///   {"linear": [[t, v], ...]}       tangents follow the straight segments (ends use their one segment)
///   {"smooth": [[t, v], ...]}       tangent = slope between the two neighbours; ends one-sided
///   v                               constant curve
/// Times must strictly increase. On bad input (wrong shape, out-of-order or non-finite numbers)
/// returns false, leaves `out` untouched and sets `error` to a one-line reason naming the key
/// index (0-based), e.g. "keys out of order at 3: time 1 is not after 2".
bool CurveFromJson(const nlohmann::json& value, Curve& out, std::string& error);
/// The [[t, v, in, out], ...] form, written as [t, v] when both tangents are 0; numbers use the
/// shortest decimal that reads back to the same float.
nlohmann::json CurveToJson(const Curve& curve);

}  // namespace Engine
