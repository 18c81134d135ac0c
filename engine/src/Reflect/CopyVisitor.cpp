/*
 * Copies reflected fields from one object to another by way of a tape. Capturing appends each
 * visited value in visiting order; applying walks the tape with a single cursor and moves the
 * values out. Field names are ignored, so both sides must visit the same kinds of fields in the
 * same order. The first value of the wrong type, or the end of the tape, clears _Matched, and from
 * then on nothing more is written.
 */
#include "Engine/Reflect/CopyVisitor.h"

#include <algorithm>

namespace Engine {

void ReferenceMap::Seal() {
  // Find searches by halving, so it depends on this order. Keys should be unique, as std::sort
  // does not keep equal ones in the order they were added.
  std::sort(_Entries.begin(), _Entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

Object* ReferenceMap::Find(Object* source) const {
  const auto it = std::lower_bound(_Entries.begin(), _Entries.end(), source,
                                   [](const auto& entry, const Object* key) { return entry.first < key; });
  // A source with no entry comes back unchanged, so a reference to something outside the map keeps
  // its target.
  return it != _Entries.end() && it->first == source ? it->second : source;
}

// ---- capture ----

void FieldCaptureVisitor::Field(const char* /*name*/, bool& value) { _Tape._Values.emplace_back(value); }
void FieldCaptureVisitor::Field(const char* /*name*/, std::int32_t& value) { _Tape._Values.emplace_back(value); }
void FieldCaptureVisitor::Field(const char* /*name*/, float& value) { _Tape._Values.emplace_back(value); }
void FieldCaptureVisitor::Field(const char* /*name*/, std::string& value) { _Tape._Values.emplace_back(value); }
void FieldCaptureVisitor::Field(const char* /*name*/, glm::vec2& value) { _Tape._Values.emplace_back(value); }
void FieldCaptureVisitor::Field(const char* /*name*/, glm::vec3& value) { _Tape._Values.emplace_back(value); }
void FieldCaptureVisitor::Field(const char* /*name*/, glm::vec4& value) { _Tape._Values.emplace_back(value); }
void FieldCaptureVisitor::Field(const char* /*name*/, glm::quat& value) { _Tape._Values.emplace_back(value); }
void FieldCaptureVisitor::Field(const char* /*name*/, Curve& value) { _Tape._Values.emplace_back(value); }

void FieldCaptureVisitor::EnumField(const char* /*name*/, std::int32_t& value, std::span<const EnumMember> /*members*/) {
  _Tape._Values.emplace_back(value);
}

void FieldCaptureVisitor::RefField(const char* /*name*/, HandleBase& value, const RefInfo& /*info*/) {
  _Tape._Values.emplace_back(value.GetObject());
}

bool FieldCaptureVisitor::BeginRecord(const char* /*name*/) {
  // The mark holds no data; it gives BeginRecord on the apply side something to match, so a nested
  // record cannot be mistaken for a plain field.
  _Tape._Values.emplace_back(FieldTape::RecordMark{});
  return true;
}

void FieldCaptureVisitor::List(const char* /*name*/, ListAccess& list) {
  const std::size_t size = list.Size();
  // The size goes ahead of the elements so that applying can resize first. A list of two floats is
  // taped as ListSize 2, float, float.
  _Tape._Values.emplace_back(FieldTape::ListSize{size});
  for (std::size_t i = 0; i < size; ++i) list.VisitElement(i, *this);
}

// ---- apply ----

template <class T>
T* FieldApplyVisitor::Take() {
  if (!_Matched) return nullptr;
  if (_Tape._Next < _Tape._Values.size()) {
    if (T* value = std::get_if<T>(&_Tape._Values[_Tape._Next])) {
      // The cursor moves only on a match, so it stays at the entry that did not fit.
      ++_Tape._Next;
      return value;
    }
  }
  _Matched = false;
  return nullptr;
}

template <class T>
void FieldApplyVisitor::Move(T& value) {
  // Strings and curves are left moved-from on the tape, so it serves one apply only.
  if (T* taken = Take<T>()) value = std::move(*taken);
}

void FieldApplyVisitor::Field(const char* /*name*/, bool& value) { Move(value); }
void FieldApplyVisitor::Field(const char* /*name*/, std::int32_t& value) { Move(value); }
void FieldApplyVisitor::Field(const char* /*name*/, float& value) { Move(value); }
void FieldApplyVisitor::Field(const char* /*name*/, std::string& value) { Move(value); }
void FieldApplyVisitor::Field(const char* /*name*/, glm::vec2& value) { Move(value); }
void FieldApplyVisitor::Field(const char* /*name*/, glm::vec3& value) { Move(value); }
void FieldApplyVisitor::Field(const char* /*name*/, glm::vec4& value) { Move(value); }
void FieldApplyVisitor::Field(const char* /*name*/, glm::quat& value) { Move(value); }
void FieldApplyVisitor::Field(const char* /*name*/, Curve& value) { Move(value); }

void FieldApplyVisitor::EnumField(const char* /*name*/, std::int32_t& value, std::span<const EnumMember> /*members*/) {
  Move(value);
}

void FieldApplyVisitor::RefField(const char* /*name*/, HandleBase& value, const RefInfo& /*info*/) {
  Object** taken = Take<Object*>();
  if (!taken) return;
  Object* target = *taken;
  // Null skips the map, and without a map the captured pointer is used as it is.
  value.Reset(target && _Remap ? _Remap->Find(target) : target);
}

bool FieldApplyVisitor::BeginRecord(const char* /*name*/) { return Take<FieldTape::RecordMark>() != nullptr; }

void FieldApplyVisitor::List(const char* /*name*/, ListAccess& list) {
  const FieldTape::ListSize* taken = Take<FieldTape::ListSize>();
  if (!taken) return;
  const std::size_t size = taken->Size;
  list.Resize(size);
  // On a mismatch the loop ends early, but the list keeps its new size.
  for (std::size_t i = 0; i < size && _Matched; ++i) list.VisitElement(i, *this);
}

}  // namespace Engine
