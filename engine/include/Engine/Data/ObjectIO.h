#pragma once
// Reading and writing object trees, components and assets as JSON, through each type's Reflect.
//
// An object:
//   { "name": "Car", "tag": "Player", "layer": 8, "active": true,
//     "position": [0, 1, 0], "rotation": [0, 90, 0] (Euler degrees, or [x, y, z, w]), "scale": [1, 1, 1],
//     "components": [ { "type": "Wheel", "enabled": true, "Radius": 0.35 } ],
//     "children": [ ... ] }
// or an instance of a template, with the same keys overriding it, "override" setting fields
// of its existing components and "components" adding new ones to its root:
//   { "template": "templates/cars/hatchback", "position": [0, 0, 10],
//     "override": [ { "type": "CarController", "MaxRPM": 7000 } ],
//     "components": [ { "type": "Probe" } ] }
//
// A reference field holds "/Root/Child" (an object of the same document, or its component of the
// field's type), "asset/name" (an asset; for component fields the template's root component), or null.
// Documents come through ParseJson, so their nesting is limited; object trees nest at most
// ObjectReader::MaxTreeDepth levels.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Data/Json.h"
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
  /// Levels of objects a tree may nest, its root included; deeper objects are left out with one
  /// error line. Each level is two levels of JSON, so MaxJsonDepth also bounds it.
  static constexpr int MaxTreeDepth = 64;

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
  /// Copies a live object's or a template's tree in as one of this reader's trees (see
  /// Scene::Instantiate); its creation runs in Finish() with the rest.
  SceneObject* CloneObject(const SceneObject& original, Transform* parent = nullptr);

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

}  // namespace Engine
