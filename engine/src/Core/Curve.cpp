/*
 * Evaluates keyframed curves as cubic Hermite segments and converts them from and to JSON. A curve
 * is a list of keys ordered by time, each with a value and an incoming and outgoing slope; the
 * constructor, AddKey and the JSON reader all keep that order, and Evaluate's binary search
 * depends on it. Linear and smooth curves are not separate kinds: they are ordinary keys whose
 * tangents are worked out when the curve is made.
 */
#include "Engine/Core/Curve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"

namespace Engine {

namespace {

// Tangents are left out on purpose of the check, because Evaluate gives a non-finite tangent a
// meaning of its own: a step.
bool Finite(const Keyframe& k) { return std::isfinite(k.Time) && std::isfinite(k.Value); }

// The two times must differ, or this divides by zero. ReadKeys ensures that for the tangent
// helpers by demanding strictly increasing times.
float Slope(const Keyframe& a, const Keyframe& b) { return (b.Value - a.Value) / (b.Time - a.Time); }

// A JSON number that fits a finite float; anything else (bool, string, 1e300, NaN) is rejected.
std::optional<float> ReadFloat(const nlohmann::json& j) {
  if (!j.is_number()) return std::nullopt;
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

// Reads [[t, v], ...] (and [t, v, in, out] when allowed) with strictly increasing times.
bool ReadKeys(const nlohmann::json& list, bool allowTangents, std::vector<Keyframe>& keys, std::string& error) {
  if (!list.is_array()) {
    error = "expected an array of keys";
    return false;
  }
  keys.clear();
  keys.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& item = list[i];
    const bool shapeOk = item.is_array() && (item.size() == 2 || (allowTangents && item.size() == 4));
    if (!shapeOk) {
      error = allowTangents ? fmt::format("key {}: expected [time, value] or [time, value, in, out]", i)
                            : fmt::format("key {}: expected [time, value]", i);
      return false;
    }
    // Tangents that are not given stay 0, so a plain [time, value] key is flat on both sides.
    float numbers[4] = {0, 0, 0, 0};
    static constexpr const char* Names[4] = {"time", "value", "in tangent", "out tangent"};
    for (std::size_t n = 0; n < item.size(); ++n) {
      const std::optional<float> f = ReadFloat(item[n]);
      if (!f) {
        error = fmt::format("key {}: {} is not a finite number", i, Names[n]);
        return false;
      }
      numbers[n] = *f;
    }
    // Compares the times after conversion to float, so two that differ only beyond float precision
    // are refused as well.
    if (!keys.empty() && numbers[0] <= keys.back().Time) {
      error = fmt::format("keys out of order at {}: time {} is not after {}", i, numbers[0], keys.back().Time);
      return false;
    }
    keys.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
  }
  return true;
}

// Gives both ends of each segment the segment's own slope, which makes the Hermite form a straight
// line. For keys (0,0), (1,2), (3,2) the middle key comes in with 2 and goes out with 0.
void LinearTangents(std::vector<Keyframe>& keys) {
  if (keys.size() < 2) return;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const float left = i > 0 ? Slope(keys[i - 1], keys[i]) : Slope(keys[i], keys[i + 1]);
    const float right = i + 1 < keys.size() ? Slope(keys[i], keys[i + 1]) : left;
    keys[i].InTangent = left;
    keys[i].OutTangent = right;
  }
}

void SmoothTangents(std::vector<Keyframe>& keys) {
  if (keys.size() < 2) return;
  const std::size_t last = keys.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    // End keys stand in for their missing neighbour, which leaves a one-sided slope. For (0,0),
    // (1,2), (3,2) the tangents are 2, then (2 - 0) / (3 - 0) = 0.667, then 0.
    const Keyframe& before = keys[i == 0 ? 0 : i - 1];
    const Keyframe& after = keys[i == last ? last : i + 1];
    keys[i].InTangent = keys[i].OutTangent = Slope(before, after);
  }
}

// Shortest decimal that reads back to the same float, so files show 0.1 rather than 0.10000000149.
double Tidy(float f) {
  const std::string text = fmt::format("{}", f);
  double d = f;
  // Parsing the float's shortest text as a double gives the double that prints as those same
  // digits.
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

}  // namespace

Curve::Curve(std::vector<Keyframe> keys) : Keys(std::move(keys)) {
  const auto bad = std::remove_if(Keys.begin(), Keys.end(), [](const Keyframe& k) { return !Finite(k); });
  if (bad != Keys.end()) {
    Log::Error("Curve: dropped {} key(s) with a non-finite time or value", Keys.end() - bad);
    Keys.erase(bad, Keys.end());
  }
  // A stable sort keeps keys of equal time in the order given, which decides the values on either
  // side of a jump.
  std::stable_sort(Keys.begin(), Keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; });
}

float Curve::Evaluate(float time) const {
  std::size_t segment = 0;
  return Evaluate(time, segment);
}

// The caller keeps segment between calls as a hint. While time stays within the same segment the
// search is skipped; otherwise the right segment is found and stored. Times outside the keys
// return the end values and leave the hint alone, a non-finite time gives the first value, and no
// keys give 0.
float Curve::Evaluate(float time, std::size_t& segment) const {
  if (Keys.empty()) return 0.0f;
  if (!std::isfinite(time) || time <= Keys.front().Time) return Keys.front().Value;
  if (time >= Keys.back().Time) return Keys.back().Value;
  // The segment's left key is the last at or before `time`, so the segment has length > 0.
  if (segment + 1 >= Keys.size() || !(Keys[segment].Time <= time && time < Keys[segment + 1].Time)) {
    // The first key after time, minus one. With keys at 0, 1, 1, 2 and time 1 this picks the
    // second key at 1, so a jump takes its new value at once.
    const auto right = std::upper_bound(Keys.begin(), Keys.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.Time; });
    segment = static_cast<std::size_t>(right - Keys.begin()) - 1;
  }
  const Keyframe& k0 = Keys[segment];
  const Keyframe& k1 = Keys[segment + 1];
  // A non-finite tangent on either side makes the segment a step that holds the left value until
  // the next key.
  if (!std::isfinite(k0.OutTangent) || !std::isfinite(k1.InTangent)) return k0.Value;
  const float dt = k1.Time - k0.Time;
  const float s = (time - k0.Time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so they are scaled by dt to fit s in 0..1. From (0,0) to
  // (2,10) with flat tangents, time 0.5 gives s = 0.25 and h01 = 0.15625, hence 1.5625.
  return h00 * k0.Value + h10 * dt * k0.OutTangent + h01 * k1.Value + h11 * dt * k1.InTangent;
}

void Curve::AddKey(float time, float value) {
  if (!std::isfinite(time) || !std::isfinite(value)) {
    Log::Error("Curve::AddKey: time and value must be finite, got ({}, {}); key ignored", time, value);
    return;
  }
  const auto at = std::lower_bound(Keys.begin(), Keys.end(), time,
                                   [](const Keyframe& k, float t) { return k.Time < t; });
  // A key at exactly this time is replaced, and its tangents go back to flat. Otherwise the new
  // key is inserted where the order by time is kept.
  if (at != Keys.end() && at->Time == time) {
    *at = {time, value, 0, 0};
  } else {
    Keys.insert(at, {time, value, 0, 0});
  }
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  if (!std::isfinite(t0) || !std::isfinite(v0) || !std::isfinite(t1) || !std::isfinite(v1) || t0 == t1) {
    Log::Error("Curve::Linear: need two distinct finite points, got ({}, {}) and ({}, {}); using a constant", t0,
               v0, t1, v1);
    return Constant(v0);
  }
  // The points may be given in either order; keys must ascend in time, so each value moves along
  // with its time.
  if (t1 < t0) {
    std::swap(t0, t1);
    std::swap(v0, v1);
  }
  const float slope = (v1 - v0) / (t1 - t0);
  Curve curve;
  curve.Keys = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
  return curve;
}

Curve Curve::Constant(float value) {
  if (!std::isfinite(value)) {
    Log::Error("Curve::Constant: value must be finite, got {}; using 0", value);
    value = 0;
  }
  Curve curve;
  // One key is enough, since any time before, at or after it returns its value.
  curve.Keys = {{0, value, 0, 0}};
  return curve;
}

// Accepts a number, an array of keys, or an object naming one form. On failure it returns false
// with a message in error and leaves out unchanged, because keys are read into a local list first.
// An empty array is valid and gives a curve that evaluates to 0.
bool CurveFromJson(const nlohmann::json& value, Curve& out, std::string& error) {
  if (value.is_number()) {
    const std::optional<float> f = ReadFloat(value);
    if (!f) {
      error = "constant curve value is not a finite number";
      return false;
    }
    out = Curve::Constant(*f);
    return true;
  }
  std::vector<Keyframe> keys;
  if (value.is_array()) {
    if (!ReadKeys(value, true, keys, error)) return false;
  } else if (value.is_object()) {
    if (value.size() != 1) {
      error = "expected an object with exactly one of \"linear\" or \"smooth\"";
      return false;
    }
    const std::string& form = value.begin().key();
    if (form != "linear" && form != "smooth") {
      error = fmt::format("unknown curve form \"{}\"; expected \"linear\" or \"smooth\"", form);
      return false;
    }
    // Tangents are not allowed here, since the chosen form computes them and would overwrite any
    // that were given.
    if (!ReadKeys(value.begin().value(), false, keys, error)) {
      error = form + ": " + error;
      return false;
    }
    if (form == "linear") {
      LinearTangents(keys);
    } else {
      SmoothTangents(keys);
    }
  } else {
    error = fmt::format("expected a number, an array of keys or a {{\"linear\"|\"smooth\": [...]}} object, got {}",
                        value.type_name());
    return false;
  }
  out.Keys = std::move(keys);
  return true;
}

// Writes the array form whatever the curve was made from, so a linear or smooth curve comes back
// as keys with explicit tangents.
nlohmann::json CurveToJson(const Curve& curve) {
  nlohmann::json keys = nlohmann::json::array();
  bool reported = false;
  auto number = [&reported](float f) {
    if (std::isfinite(f)) return Tidy(f);
    if (!reported) Log::Error("CurveToJson: non-finite number written as 0");
    reported = true;
    return 0.0;
  };
  for (const Keyframe& k : curve.Keys) {
    const double in = number(k.InTangent);
    const double outTangent = number(k.OutTangent);
    // Two flat tangents are what the reader assumes when they are absent, so the short form loses
    // nothing.
    if (in == 0 && outTangent == 0) {
      keys.push_back({number(k.Time), number(k.Value)});
    } else {
      keys.push_back({number(k.Time), number(k.Value), in, outTangent});
    }
  }
  return keys;
}

}  // namespace Engine
