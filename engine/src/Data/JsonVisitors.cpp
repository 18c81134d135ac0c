/*
 * Turns reflected fields into JSON and back. The read visitor keeps a stack of frames, one per
 * open object or list element; a field call looks its key up in the top frame, marks it consumed,
 * converts the value and sends a mismatch to the report callback, leaving the field as it was. The
 * write visitor mirrors this with a stack of pointers to the JSON being filled. In both, an empty
 * field name stands for the current value itself. References aren't resolved here: reading passes
 * them to a sink, writing asks an encoder.
 */
#include "JsonVisitors.h"

#include <cmath>
#include <cxxabi.h>
#include <limits>

#include <fmt/format.h>

#include "Engine/Core/Curve.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Reflect/TypeRegistry.h"

namespace Engine::Data {

using nlohmann::json;

std::string DisplayName(const RefInfo& info) {
  if (const TypeInfo* registered = TypeRegistry::Instance().Find(std::type_index(*info.TypeId))) return registered->Name;
  int status = 0;
  // With a null buffer, __cxa_demangle allocates the result with malloc, so it must go back
  // through free. On failure the raw type name is used and free gets a null pointer, which it
  // ignores.
  char* demangled = abi::__cxa_demangle(info.TypeId->name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : info.TypeId->name();
  std::free(demangled);
  return name;
}

// JSON has no literal for NaN or the infinities, so they are written as strings; JsonToFloat reads
// "inf" and "-inf" back.
json FloatToJson(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

namespace {

bool JsonToFloat(const json& j, float& out) {
  if (j.is_number()) {
    out = j.get<float>();
    // Refuses a number too large for float: 1e39 is finite as a double but turns infinite as a
    // float. By then `out` has been written, so callers pass a temporary.
    return std::isfinite(out) || std::isinf(j.get<double>());
  }
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "inf" || s == "Infinity" || s == "+inf") {
      out = std::numeric_limits<float>::infinity();
      return true;
    }
    if (s == "-inf" || s == "-Infinity") {
      out = -std::numeric_limits<float>::infinity();
      return true;
    }
  }
  return false;
}

// Whole numbers in int32 range, written as integers or as floats without a fraction. Unsigned
// values are checked as such: read as signed, 2^64 - 1 would pass as -1.
bool JsonToInt32(const json& j, std::int32_t& out) {
  constexpr auto Max = std::numeric_limits<std::int32_t>::max();
  constexpr auto Min = std::numeric_limits<std::int32_t>::min();
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(Max)) return false;
    out = static_cast<std::int32_t>(j.get<std::uint64_t>());
    return true;
  }
  // True for unsigned values as well, so the unsigned branch has to come first.
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v < Min || v > Max) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // 3.0 passes and 3.5 doesn't. NaN fails the first test because it never equals itself, and the
    // infinities fail the range test, so the cast below is always defined.
    if (std::floor(d) != d || d < Min || d > Max) return false;
    out = static_cast<std::int32_t>(d);
    return true;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA" to a colour in 0..1.
bool HexColour(const std::string& s, glm::vec4& out) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  // Alpha starts at 1, so the six-digit form gives an opaque colour.
  glm::vec4 c(1);
  // Steps over digit pairs: i is 0, 2, 4 for "#RRGGBB" and also 6 with alpha. "#FF8000" gives 1,
  // 128/255 (about 0.5) and 0.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const int hi = HexDigit(s[i + 1]);
    const int lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    c[static_cast<int>(i / 2)] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = c;
  return true;
}

}  // namespace

// ---- reading ----

JsonReadVisitor::JsonReadVisitor(const json& object, std::string path, std::set<std::string> consumed, Report report,
                                 RefSink onRef)
    : _Report(std::move(report)), _OnRef(std::move(onRef)) {
  // The caller's `consumed` set names keys it handles itself, so they don't count as unknown.
  _Stack.push_back({&object, std::move(path), std::move(consumed)});
}

// Covers the outermost object only; nested records report their own unknown keys in EndRecord.
void JsonReadVisitor::Finish() {
  if (!_Stack.empty()) ReportUnknown(_Stack.front());
}

void JsonReadVisitor::ReportUnknown(const Frame& frame) {
  if (!frame.Value->is_object()) return;
  for (const auto& [key, value] : frame.Value->items()) {
    if (!frame.Consumed.count(key)) _Report(frame.Path.empty() ? key : frame.Path + "." + key, "unknown field");
  }
}

// Returns null for an absent key, which callers treat as "keep the default". The pointer leads
// into the document, not the frame, so it stays valid when _Stack grows.
const json* JsonReadVisitor::Take(const char* name, std::string& path) {
  Frame& frame = _Stack.back();
  if (*name == '\0') {  // a list element: the frame is the value itself
    path = frame.Path;
    return frame.Value;
  }
  if (!frame.Value->is_object()) return nullptr;
  const auto it = frame.Value->find(name);
  if (it == frame.Value->end()) return nullptr;
  // Marked before the value's type is looked at, so a field of the wrong type isn't reported as
  // unknown too.
  frame.Consumed.insert(name);
  path = frame.Path.empty() ? std::string(name) : frame.Path + "." + name;
  return &*it;
}

void JsonReadVisitor::Field(const char* name, bool& value) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  if (j->is_boolean()) {
    value = j->get<bool>();
  } else {
    _Report(path, "expected true or false");
  }
}

void JsonReadVisitor::Field(const char* name, std::int32_t& value) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  if (!JsonToInt32(*j, value)) _Report(path, "expected a 32-bit integer");
}

void JsonReadVisitor::Field(const char* name, float& value) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  float f = 0;
  if (JsonToFloat(*j, f)) {
    value = f;
  } else {
    _Report(path, "expected a number");
  }
}

void JsonReadVisitor::Field(const char* name, std::string& value) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  if (j->is_string()) {
    value = j->get<std::string>();
  } else {
    _Report(path, "expected a string");
  }
}

// All or nothing: the numbers go into a temporary, and one bad element leaves `value` untouched.
// Unlike a single float field, a vector refuses infinities.
template <int N, class V>
void JsonReadVisitor::ReadVector(const char* name, V& value) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  if (j->is_array() && j->size() == N) {
    V v;
    for (int i = 0; i < N; ++i) {
      if (!JsonToFloat((*j)[static_cast<std::size_t>(i)], v[i]) || !std::isfinite(v[i])) {
        _Report(path, fmt::format("expected {} finite numbers", N));
        return;
      }
    }
    value = v;
    return;
  }
  _Report(path, fmt::format("expected [{} numbers]", N));
}

void JsonReadVisitor::Field(const char* name, glm::vec2& value) { ReadVector<2>(name, value); }
void JsonReadVisitor::Field(const char* name, glm::vec3& value) { ReadVector<3>(name, value); }

void JsonReadVisitor::Field(const char* name, glm::vec4& value) {
  std::string path;
  const json* j = Take(name, path);
  // A string can only be a colour. Anything else goes on to ReadVector, which takes the key again;
  // that does no harm, since Consumed is a set.
  if (j && j->is_string()) {
    if (!HexColour(j->get<std::string>(), value)) _Report(path, "expected \"#RRGGBB\", \"#RRGGBBAA\" or [4 numbers]");
    return;
  }
  ReadVector<4>(name, value);
}

void JsonReadVisitor::Field(const char* name, glm::quat& value) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
    float v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j->size(); ++i) {
      if (!JsonToFloat((*j)[i], v[i]) || !std::isfinite(v[i])) {
        _Report(path, "expected finite numbers");
        return;
      }
    }
    if (j->size() == 3) {
      value = Euler(v[0], v[1], v[2]);
    } else {
      // Files hold x, y, z, w, but this glm constructor takes w first.
      const glm::quat q(v[3], v[0], v[1], v[2]);
      // A quaternion this short has no usable direction to normalize. Other lengths are accepted
      // and scaled: [0, 0, 0, 2] becomes [0, 0, 0, 1].
      if (glm::length(q) < 1e-6f) {
        _Report(path, "a rotation quaternion cannot be zero");
        return;
      }
      value = glm::normalize(q);
    }
    return;
  }
  _Report(path, "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
}

void JsonReadVisitor::Field(const char* name, Curve& value) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  Curve curve;
  std::string error;
  if (CurveFromJson(*j, curve, error)) {
    value = std::move(curve);
  } else {
    _Report(path, error);
  }
}

void JsonReadVisitor::EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  std::int32_t number = 0;
  // The number must be written as an integer: 2.0 is refused here, although JsonToInt32 alone
  // would take it.
  const bool isNumber = j->is_number_integer() && JsonToInt32(*j, number);
  for (const EnumMember& m : members) {
    if ((j->is_string() && j->get_ref<const std::string&>() == m.Name) || (isNumber && number == m.Value)) {
      value = m.Value;
      return;
    }
  }
  std::string names;
  for (const EnumMember& m : members) names += (names.empty() ? "" : ", ") + std::string(m.Name);
  _Report(path, "expected one of " + names);
}

// Null clears the handle at once. Other values go to the sink unchecked, along with the handle
// itself, so a sink that keeps its address needs the field to stay in place until it is resolved.
void JsonReadVisitor::RefField(const char* name, HandleBase& value, const RefInfo& info) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  if (j->is_null()) {
    value.Reset();
    return;
  }
  _OnRef(value, info, *j, path);
}

// On false no frame was pushed, so EndRecord must be called only after true.
bool JsonReadVisitor::BeginRecord(const char* name) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return false;
  if (!j->is_object()) {
    _Report(path, "expected an object");
    return false;
  }
  _Stack.push_back({j, path, {}});
  return true;
}

void JsonReadVisitor::EndRecord() {
  ReportUnknown(_Stack.back());
  _Stack.pop_back();
}

void JsonReadVisitor::List(const char* name, ListAccess& list) {
  std::string path;
  const json* j = Take(name, path);
  if (!j) return;
  if (!j->is_array()) {
    _Report(path, "expected a list");
    return;
  }
  // Sized first, so each element exists before it is visited; an empty JSON list empties the
  // field.
  list.Resize(j->size());
  for (std::size_t i = 0; i < j->size(); ++i) {
    // The element becomes the top frame, with a path such as "points[2]", and Take returns it for
    // an empty name. An element that calls BeginRecord with that name opens a second frame on the
    // same value, and EndRecord then reports its unknown keys.
    _Stack.push_back({&(*j)[i], fmt::format("{}[{}]", path, i), {}});
    list.VisitElement(i, *this);
    _Stack.pop_back();
  }
}

// ---- writing ----

JsonWriteVisitor::JsonWriteVisitor(json& object, RefEncoder encode) : _Encode(std::move(encode)) {
  _Stack.push_back(&object);
}

// Indexing a missing key creates it, and indexing a null value first turns it into an object. That
// lets a fresh list element take named fields.
json& JsonWriteVisitor::Slot(const char* name) {
  json& current = *_Stack.back();
  return *name == '\0' ? current : current[name];
}

void JsonWriteVisitor::Field(const char* name, bool& value) { Slot(name) = value; }
void JsonWriteVisitor::Field(const char* name, std::int32_t& value) { Slot(name) = value; }
void JsonWriteVisitor::Field(const char* name, float& value) { Slot(name) = FloatToJson(value); }
void JsonWriteVisitor::Field(const char* name, std::string& value) { Slot(name) = value; }
void JsonWriteVisitor::Field(const char* name, glm::vec2& v) { Slot(name) = {FloatToJson(v.x), FloatToJson(v.y)}; }
void JsonWriteVisitor::Field(const char* name, glm::vec3& v) {
  Slot(name) = {FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)};
}
void JsonWriteVisitor::Field(const char* name, glm::vec4& v) {
  Slot(name) = {FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z), FloatToJson(v.w)};
}
void JsonWriteVisitor::Field(const char* name, glm::quat& q) {
  Slot(name) = {FloatToJson(q.x), FloatToJson(q.y), FloatToJson(q.z), FloatToJson(q.w)};
}
void JsonWriteVisitor::Field(const char* name, Curve& value) { Slot(name) = CurveToJson(value); }

// Writes the first member with this value by name; a value that matches none is kept as its
// number.
void JsonWriteVisitor::EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) {
  for (const EnumMember& m : members) {
    if (m.Value == value) {
      Slot(name) = m.Name;
      return;
    }
  }
  Slot(name) = value;
}

void JsonWriteVisitor::RefField(const char* name, HandleBase& value, const RefInfo& /*info*/) {
  Slot(name) = value ? _Encode(value) : json(nullptr);
}

bool JsonWriteVisitor::BeginRecord(const char* name) {
  json& slot = Slot(name);
  slot = json::object();
  _Stack.push_back(&slot);
  return true;
}

void JsonWriteVisitor::EndRecord() { _Stack.pop_back(); }

void JsonWriteVisitor::List(const char* name, ListAccess& list) {
  json items = json::array();
  for (std::size_t i = 0; i < list.Size(); ++i) {
    // Each element is built in a local because _Stack holds its address, and elements inside
    // `items` would move as the array grows.
    json element;
    _Stack.push_back(&element);
    list.VisitElement(i, *this);
    _Stack.pop_back();
    items.push_back(std::move(element));
  }
  Slot(name) = std::move(items);
}

}  // namespace Engine::Data
