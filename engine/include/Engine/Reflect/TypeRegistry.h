#pragma once
// Names the component and asset types that data files can create.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Engine/Scene/Component.h"

namespace Engine {

class Asset;

/// Bits of TypeInfo::Handlers: which per-step handlers a type overrides, so the scene skips
/// the rest without a virtual call, and the physics world builds no continue report for an
/// object none of whose components would read it.
enum HandlerBit : std::uint32_t {
  HandlesPhysicsStep = 1u << 0,
  HandlesUpdate = 1u << 1,
  HandlesAfterUpdate = 1u << 2,
  HandlesCollisionContinue = 1u << 3,
  HandlesAll = 0xffffffffu,
};

struct TypeInfo {
  enum class Kind { Component, Asset };
  std::string Name;
  Kind TypeKind = Kind::Component;
  std::type_index Type = typeid(void);
  std::function<std::unique_ptr<Component>()> CreateComponent;
  std::function<std::unique_ptr<Asset>()> CreateAsset;
  std::uint32_t Handlers = HandlesAll;
  StepPhase Phase = StepPhase::Default;  ///< components only
};

/// The engine's registry of reflected types. Registration is explicit (each library has a
/// RegisterTypes function) so nothing depends on static-initialisation order or the linker
/// keeping unused objects.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  /// Registers T under `name`, its fixed step running in `phase`; a second registration of the
  /// same name is ignored.
  template <class T>
  void RegisterComponent(std::string name, StepPhase phase = StepPhase::Default);
  template <class T>
  void RegisterAsset(std::string name);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  std::vector<const TypeInfo*> All() const;

 private:
  void Add(TypeInfo info);
  std::vector<std::unique_ptr<TypeInfo>> _Types;
  std::unordered_map<std::string, TypeInfo*> _ByName;
  std::unordered_map<std::type_index, TypeInfo*> _ByType;
};

namespace Detail {
using PlainHandler = void (Component::*)();
using CollisionHandler = void (Component::*)(const Collision&);
template <class T>
constexpr std::uint32_t HandlerMask() {
  std::uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), PlainHandler>) mask |= HandlesPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), PlainHandler>) mask |= HandlesUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnAfterUpdate), PlainHandler>) mask |= HandlesAfterUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionContinue), CollisionHandler>) mask |= HandlesCollisionContinue;
  return mask;
}
}  // namespace Detail

template <class T>
void TypeRegistry::RegisterComponent(std::string name, StepPhase phase) {
  TypeInfo info;
  info.Name = std::move(name);
  info.TypeKind = TypeInfo::Kind::Component;
  info.Type = typeid(T);
  info.CreateComponent = [] { return std::unique_ptr<Component>(new T()); };
  info.Handlers = Detail::HandlerMask<T>();
  info.Phase = phase;
  Add(std::move(info));
}

template <class T>
void TypeRegistry::RegisterAsset(std::string name) {
  TypeInfo info;
  info.Name = std::move(name);
  info.TypeKind = TypeInfo::Kind::Asset;
  info.Type = typeid(T);
  info.CreateAsset = [] { return std::unique_ptr<Asset>(new T()); };
  Add(std::move(info));
}

}  // namespace Engine
