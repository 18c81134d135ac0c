#pragma once
// Reading and writing object trees, components and assets as JSON, through each type's Reflect.
//
// An object:
//   { "name": "Car", "tag": "Player", "layer": 8, "active": true,
//     "position": [0, 1, 0], "rotation": [0, 90, 0] (Euler degrees, or [x, y, z, w]), "scale": [1, 1, 1],
//     "components": [ { "type": "Wheel", "enabled": true, "Radius": 0.35 } ],
//     "children": [ ... ] }
// or an instance of a template, with the same keys overriding it and "override" setting fields
// of its existing components:
//   { "template": "templates/cars/hatchback", "position": [0, 0, 10],
//     "override": [ { "type": "CarController", "MaxRPM": 7000 } ] }
//
// A reference field holds "/Root/Child" (an object of the same document, or its component of the
// field's type), "asset/name" (an asset; for component fields the template's root component), or null.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Scene/Object.h"

namespace Engine {

class Asset;
class AssetStore;
class Component;
class FieldVisitor;
class Scene;
class SceneObject;
class Transform;

/// Builds objects from a document into a scene. Nothing runs until Finish(): references are
/// resolved across the whole document first, then live scenes run the creation steps.
class ObjectReader {
 public:
  /// `file` only names the source in error lines.
  ObjectReader(Scene& target, AssetStore& assets, std::string file);
  ~ObjectReader();

  /// Reads one object tree; nullptr (with an error line) when the entry is not an object or the
  /// scene has no room for more objects (SceneLimits::MaxObjects).
  SceneObject* ReadObject(const nlohmann::json& entry, Transform* parent = nullptr);
  /// Reads every entry of a scene document's "objects" array, after its "limits" (if any) have
  /// been applied to the target scene.
  void ReadScene(const nlohmann::json& document);
  /// Reads an asset's fields from the document's keys (other than "type").
  void ReadAssetFields(Asset& asset, const nlohmann::json& document);
  /// Targets of {"$live": n} references, for clones of live objects.
  void SetLiveTargets(std::vector<std::shared_ptr<ObjectSlot>> targets);

  /// Resolves references, then (live scenes) runs creation for every tree read. Returns the
  /// number of error lines this reader logged.
  int Finish();
  const std::vector<SceneObject*>& Roots() const { return _Roots; }
  int Errors() const { return _Errors; }

 private:
  void ReadLimits(const nlohmann::json& limits);

  struct Impl;
  std::unique_ptr<Impl> _Impl;
  std::vector<SceneObject*> _Roots;
  int _Errors = 0;
};

/// Writes an object tree as a document entry. References into the tree become {"$ref": [i, c]};
/// named assets and template objects become their names; anything else becomes {"$live": n}
/// with n an index into LiveTargets().
class ObjectWriter {
 public:
  nlohmann::json WriteObject(const SceneObject& root);
  nlohmann::json WriteAsset(Asset& asset);
  const std::vector<std::shared_ptr<ObjectSlot>>& LiveTargets() const { return _Live; }

 private:
  std::vector<std::shared_ptr<ObjectSlot>> _Live;
};

/// Parses text as JSON allowing comments; on failure returns false with a one-line reason.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error);

}  // namespace Engine
