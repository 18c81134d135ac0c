#pragma once
// One reflection declaration per component or record drives loading, saving, cloning and the
// inspector. A type lists its authored fields once:
//
//   void Reflect(Engine::FieldVisitor& v) override {
//     Base::Reflect(v);
//     v.Visit("Health", Health);
//     v.Visit("Keys", Keys);        // std::vector of anything visitable
//     v.Visit("Config", Config);    // a record with its own Reflect(FieldVisitor&)
//   }

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "Engine/Scene/Handle.h"

namespace Engine {

class Asset;
class Curve;
class SceneObject;
class FieldVisitor;

/// Names of an enumeration's members for data files and the inspector. Specialise per enum:
///   template <> struct EnumTraits<MeasurementSystem> {
///     static constexpr EnumMember Members[] = {{"KM", 0}, {"Mile", 1}};
///   };
struct EnumMember {
  const char* Name;
  std::int32_t Value;
};
template <class E>
struct EnumTraits;

/// What a reference field may point at, and how to find such a target on an object.
struct RefInfo {
  enum class Kind { SceneObject, Component, Asset };
  Kind TargetKind = Kind::Component;
  const std::type_info* TypeId = &typeid(void); ///< for messages
  bool (*Accepts)(Object* candidate) = nullptr; ///< the target has the field's type
  Object* (*FindOn)(SceneObject& object) = nullptr; ///< first matching component (or the object itself)
};

/// Type-erased access to a std::vector field.
class ListAccess {
 public:
  virtual ~ListAccess() = default;
  virtual std::size_t Size() const = 0;
  virtual void Resize(std::size_t size) = 0;
  virtual void VisitElement(std::size_t index, FieldVisitor& visitor) = 0;
};

/// Visits the authored fields of one component, asset or record. Implementations read JSON,
/// write JSON, copy or show the fields; the declaration side only calls Visit.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Field(const char* name, bool& value) = 0;
  virtual void Field(const char* name, std::int32_t& value) = 0;
  virtual void Field(const char* name, float& value) = 0;
  virtual void Field(const char* name, std::string& value) = 0;
  virtual void Field(const char* name, glm::vec2& value) = 0;
  virtual void Field(const char* name, glm::vec3& value) = 0;
  virtual void Field(const char* name, glm::vec4& value) = 0;
  virtual void Field(const char* name, glm::quat& value) = 0;
  virtual void Field(const char* name, Curve& value) = 0;
  virtual void EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) = 0;
  virtual void RefField(const char* name, HandleBase& value, const RefInfo& info) = 0;
  /// Returns false when the visitor skips the record (for example it is absent in the data).
  virtual bool BeginRecord(const char* name) = 0;
  virtual void EndRecord() = 0;
  virtual void List(const char* name, ListAccess& list) = 0;

  template <class T>
  void Visit(const char* name, T& value);
};

namespace Detail {

template <class T>
concept Record = requires(T& t, FieldVisitor& v) { t.Reflect(v); };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};

template <class T>
class VectorAccess final : public ListAccess {
 public:
  explicit VectorAccess(std::vector<T>& items) : _Items(items) {}
  std::size_t Size() const override { return _Items.size(); }
  void Resize(std::size_t size) override { _Items.resize(size); }
  void VisitElement(std::size_t index, FieldVisitor& visitor) override { visitor.Visit("", _Items[index]); }

 private:
  std::vector<T>& _Items;
};

/// The object itself (for object references) or its first component that `accepts` takes.
Object* FindTargetOn(SceneObject& object, RefInfo::Kind kind, bool (*accepts)(Object*));

template <class T>
const RefInfo& RefInfoFor() {
  static const RefInfo info = [] {
    RefInfo r;
    if constexpr (std::is_base_of_v<SceneObject, T>) {
      r.TargetKind = RefInfo::Kind::SceneObject;
    } else if constexpr (std::is_base_of_v<Asset, T>) {
      r.TargetKind = RefInfo::Kind::Asset;
    } else {
      r.TargetKind = RefInfo::Kind::Component;  // components and the interfaces they implement
    }
    r.TypeId = &typeid(T);
    r.Accepts = [](Object* candidate) { return dynamic_cast<T*>(candidate) != nullptr; };
    r.FindOn = [](SceneObject& object) {
      return FindTargetOn(object, RefInfoFor<T>().TargetKind, RefInfoFor<T>().Accepts);
    };
    return r;
  }();
  return info;
}

}  // namespace Detail

template <class T>
void FieldVisitor::Visit(const char* name, T& value) {
  if constexpr (std::is_same_v<T, double>) {
    float f = static_cast<float>(value);
    Field(name, f);
    value = f;
  } else if constexpr (std::is_enum_v<T>) {
    auto raw = static_cast<std::int32_t>(value);
    EnumField(name, raw, EnumTraits<T>::Members);
    value = static_cast<T>(raw);
  } else if constexpr (Detail::IsHandle<T>::value) {
    RefField(name, value, Detail::RefInfoFor<typename Detail::IsHandle<T>::Target>());
  } else if constexpr (Detail::IsVector<T>::value) {
    Detail::VectorAccess<typename T::value_type> access(value);
    List(name, access);
  } else if constexpr (Detail::Record<T>) {
    if (BeginRecord(name)) {
      value.Reflect(*this);
      EndRecord();
    }
  } else {
    Field(name, value);
  }
}

}  // namespace Engine
