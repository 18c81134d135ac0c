/*
 * Keeps one owned record for each registered name, with two indexes, by name and by type, that
 * point into the records.
 */
#include "Engine/Reflect/TypeRegistry.h"

#include "Engine/Core/Log.h"

namespace Engine {

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(TypeInfo info) {
  // The first registration of a name wins; a later one is dropped silently.
  if (_ByName.count(info.Name)) return;
  // Each record has its own allocation, so the pointers in both maps survive growth of _Types.
  auto stored = std::make_unique<TypeInfo>(std::move(info));
  _ByName.emplace(stored->Name, stored.get());
  _ByType.emplace(stored->Type, stored.get());
  _Types.push_back(std::move(stored));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = _ByName.find(std::string(name));
  return it == _ByName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = _ByType.find(type);
  return it == _ByType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  out.reserve(_Types.size());
  for (const auto& t : _Types) out.push_back(t.get());
  return out;
}

}  // namespace Engine
