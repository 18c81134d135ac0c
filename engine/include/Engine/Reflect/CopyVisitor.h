#pragma once
// Copies the authored fields of one component, asset or record onto another of the same type,
// through their shared Reflect declaration. A capture pass records the values the source
// declares, in order, on a tape; an apply pass walks the target's declaration and takes them
// back off. Values, curves, lists and records are copied, never shared; references go through
// a map so those into a cloned tree land on the clones.
//
//   FieldTape tape;
//   FieldCaptureVisitor capture(tape);
//   source.Reflect(capture);
//   FieldApplyVisitor apply(tape, &remap);
//   target.Reflect(apply);

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Engine/Core/Curve.h"
#include "Engine/Reflect/FieldVisitor.h"

namespace Engine {

/// The values one Reflect pass declared, in declaration order. Reused across copies: Clear keeps
/// its storage.
class FieldTape {
 public:
  struct ListSize {
    std::size_t Size;
  };
  struct RecordMark {};
  using Value = std::variant<bool, std::int32_t, float, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat, Curve,
                             Object*, ListSize, RecordMark>;

  void Clear() {
    _Values.clear();
    _Next = 0;
  }

 private:
  friend class FieldCaptureVisitor;
  friend class FieldApplyVisitor;
  std::vector<Value> _Values;
  std::size_t _Next = 0;
};

/// Maps a reference's source target to the target the copy should hold; targets not in the map
/// are kept. Filled once, then sorted, so a tree's copy costs no node per entry.
class ReferenceMap {
 public:
  void Reserve(std::size_t size) { _Entries.reserve(size); }
  /// Adds `source` -> `copy`; call Seal before the first Find.
  void Add(const Object* source, Object* copy) { _Entries.emplace_back(source, copy); }
  void Seal();
  /// The copy of `source`, or `source` itself when it has none.
  Object* Find(Object* source) const;

 private:
  std::vector<std::pair<const Object*, Object*>> _Entries;
};

/// Records a source's fields onto a tape. Reference targets are raw pointers, valid only until
/// the scene next destroys anything: apply the tape within the same call.
class FieldCaptureVisitor final : public FieldVisitor {
 public:
  explicit FieldCaptureVisitor(FieldTape& tape) : _Tape(tape) {}

  void Field(const char* name, bool& value) override;
  void Field(const char* name, std::int32_t& value) override;
  void Field(const char* name, float& value) override;
  void Field(const char* name, std::string& value) override;
  void Field(const char* name, glm::vec2& value) override;
  void Field(const char* name, glm::vec3& value) override;
  void Field(const char* name, glm::vec4& value) override;
  void Field(const char* name, glm::quat& value) override;
  void Field(const char* name, Curve& value) override;
  void EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) override;
  void RefField(const char* name, HandleBase& value, const RefInfo& info) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override {}
  void List(const char* name, ListAccess& list) override;

 private:
  FieldTape& _Tape;
};

/// Writes a tape's values onto a target of the source's type, moving them off the tape. A
/// target that declares different fields from its source stops the copy where they part;
/// Matched() then reads false and the fields after that point keep their defaults.
class FieldApplyVisitor final : public FieldVisitor {
 public:
  /// `remap` may be null: every reference then keeps its target.
  FieldApplyVisitor(FieldTape& tape, const ReferenceMap* remap) : _Tape(tape), _Remap(remap) {}
  /// False when the target's declaration did not follow the tape to its end.
  bool Matched() const { return _Matched && _Tape._Next == _Tape._Values.size(); }

  void Field(const char* name, bool& value) override;
  void Field(const char* name, std::int32_t& value) override;
  void Field(const char* name, float& value) override;
  void Field(const char* name, std::string& value) override;
  void Field(const char* name, glm::vec2& value) override;
  void Field(const char* name, glm::vec3& value) override;
  void Field(const char* name, glm::vec4& value) override;
  void Field(const char* name, glm::quat& value) override;
  void Field(const char* name, Curve& value) override;
  void EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) override;
  void RefField(const char* name, HandleBase& value, const RefInfo& info) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override {}
  void List(const char* name, ListAccess& list) override;

 private:
  /// The next value when it holds a T; nullptr (and the copy stops) when it does not.
  template <class T>
  T* Take();
  template <class T>
  void Move(T& value);

  FieldTape& _Tape;
  const ReferenceMap* _Remap;
  bool _Matched = true;
};

}  // namespace Engine
