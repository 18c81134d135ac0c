#pragma once
// Shared data that lives outside scenes: settings records, meshes, clips, templates.

#include <string>
#include <string_view>

#include "Engine/Reflect/FieldVisitor.h"
#include "Engine/Scene/Object.h"

namespace Engine {

class SceneObject;

/// Base of every asset. Assets are shared and compared by identity; the asset store owns them.
class Asset : public Object {
 public:
  /// The name it loads by: its path under the content root without ".json".
  std::string Name;
  /// Authored fields, as for components.
  virtual void Reflect(FieldVisitor& /*visitor*/) {}
  /// Called once after its fields are loaded, to build derived data.
  virtual void OnLoaded() {}
  /// A part this asset holds, named "<asset>#<key>" (the meshes of an imported model); nullptr
  /// when it has no such part. The asset owns its parts: they go when it goes.
  virtual Asset* FindPart(std::string_view /*key*/) { return nullptr; }
};

/// An object tree kept as a template for instantiation. It never runs; references to a
/// template's components (for example a list of vehicle templates) point into this tree.
class Template final : public Asset {
 public:
  SceneObject* Root() const { return _Root; }

 private:
  friend class AssetStore;
  SceneObject* _Root = nullptr;
};

}  // namespace Engine
